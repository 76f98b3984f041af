/*
 * Checks the fixed-layout report that ReportLines builds from a calculated parameter set. The
 * fixture calculates the default antenna at 7 MHz before each test, and the report then reads the
 * figures from P and the unit and material names from the caller's texts. Nothing ties the two
 * together, so the tests change one side and watch the other. Line numbers are part of the layout,
 * blank lines included.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <string>

#include "default_parameters.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;

// The order is loop diameter unit, wire diameter unit, parasitic capacitance unit, material name.
const TReportSelectorTexts DefaultSelectors{"cm", "mm", "pF", "Měď"};

// The defaults calculated at "7" MHz.
class ReportTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so tests may change P freely. A fatal failure here
  // skips the test body.
  void SetUp() override { ASSERT_EQ(Calculate(P, "7", 1), TCalculationOutcome::Accepted); }

  TAntennaParameters P = DefaultParameters();
};

TEST_F(ReportTest, SevenMHzWithPoint) {
  // The array size ties this list to ReportLineCount: an extra entry does not compile, and a
  // forgotten one becomes an empty string that fails against a filled line.
  const std::array<std::string, ReportLineCount> expected{
      "Zadaná frekvence:           7000000 Hz",
      "",
      "Parametry antény:",
      "",
      "     Průměr cívky:          47cm",
      "     Průměr vodiče:         4mm",
      "     Počet závitů:          1",
      "     Parazitní kapacita:    0pF",
      "",
      "Materiál:                   Měď",
      "     ur:                    0.99999",
      "     u0:                    1.25663706143592E-6  H.m-1",
      "     Konduktivita:          56000000  S.m-1",
      "",
      "Výpočet:",
      "",
      "     Délka vodiče:          1.4765485471872  m",
      "     Hloubka vniku:         2.54202179377352E-5",
      "     Odpor vodiče:          0.0825411603808313  Ohm",
      "     Indukčnost:            1.50484775666427E-6  H",
      "     Kapacita:              3.43519676467213E-10  F",
      "",
  };
  const auto lines = ReportLines(P, DefaultSelectors, ".");
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;
}

TEST_F(ReportTest, SevenMHzWithCommaLeavesWholeNumbersAlone) {
  const auto lines = ReportLines(P, DefaultSelectors, ",");
  const struct {
    size_t Line;
    std::string Text;
  } changed[] = {
      {0, "Zadaná frekvence:           7000000 Hz"},
      {10, "     ur:                    0,99999"},
      {11, "     u0:                    1,25663706143592E-6  H.m-1"},
      {12, "     Konduktivita:          56000000  S.m-1"},
      {16, "     Délka vodiče:          1,4765485471872  m"},
      {17, "     Hloubka vniku:         2,54202179377352E-5"},
      {18, "     Odpor vodiče:          0,0825411603808313  Ohm"},
      {19, "     Indukčnost:            1,50484775666427E-6  H"},
      {20, "     Kapacita:              3,43519676467213E-10  F"},
  };
  for (const auto& c : changed) EXPECT_EQ(lines[c.Line], c.Text) << "line " << c.Line;
}

TEST_F(ReportTest, Aluminium) {
  SelectMaterial(P, 1);
  ASSERT_EQ(Calculate(P, "7", 1), TCalculationOutcome::Accepted);
  // The name comes from this argument, while the permeability and conductivity come from P, so
  // both have to be switched for a report that agrees with itself.
  const auto lines = ReportLines(P, {"cm", "mm", "pF", "Hliník"}, ".");
  EXPECT_EQ(lines[9], "Materiál:                   Hliník");
  EXPECT_EQ(lines[10], "     ur:                    1.000023");
  EXPECT_EQ(lines[12], "     Konduktivita:          37000000  S.m-1");
}

TEST_F(ReportTest, SelectorTextsAreShownBesideTheStoredNumbers) {
  const double capacitance = P.Capacitance;
  const auto lines = ReportLines(P, {"mm", "m", "nF", "Hliník"}, ".");
  // The stored 47 is not converted: a new unit text only replaces the letters after it.
  EXPECT_EQ(lines[4], "     Průměr cívky:          47mm");
  EXPECT_EQ(lines[5], "     Průměr vodiče:         4m");
  EXPECT_EQ(lines[7], "     Parazitní kapacita:    0nF");
  EXPECT_EQ(lines[9], "Materiál:                   Hliník");
  EXPECT_EQ(lines[10], "     ur:                    0.99999") << "the copper that was used";
  EXPECT_EQ(P.Capacitance, capacitance);
}

TEST_F(ReportTest, NegativeWholeNumbersAndBaseCapacitance) {
  // These values are set after the calculation and not calculated again; Calculate would raise a
  // fault on negative diameters.
  P.LoopDiameter = -47;
  // Written as a subtraction because 2147483648 does not fit an int. The smallest value has no
  // positive counterpart, so formatting code that negates it first would overflow.
  P.WireDiameter = -2147483647 - 1;
  P.ParasiticCapacitance = -12;
  const auto lines = ReportLines(P, DefaultSelectors, ",");
  EXPECT_EQ(lines[4], "     Průměr cívky:          -47cm");
  EXPECT_EQ(lines[5], "     Průměr vodiče:         -2147483648mm");
  EXPECT_EQ(lines[7], "     Parazitní kapacita:    -12pF");
}

}  // namespace
}  // namespace zetl

namespace zetl {
namespace {

// Only the labels change: every figure starts in the same column and reads as in Czech.
TEST_F(ReportTest, EnglishLabelsKeepTheFiguresAndTheirColumn) {
  const TReportSelectorTexts english{"cm", "mm", "pF", "Copper"};
  for (const std::string separator : {".", ","}) {
    const auto czech = ReportLines(P, DefaultSelectors, separator);
    const auto lines = ReportLines(P, english, separator, TLanguage::English);
    EXPECT_EQ(lines[0], "Frequency:                  7000000 Hz");
    EXPECT_EQ(lines[2], "Antenna parameters:");
    EXPECT_EQ(lines[9], "Material:                   Copper");
    EXPECT_EQ(lines[14], "Calculation:");
    EXPECT_EQ(lines[18],
              std::string("     Wire resistance:       0") + separator + "0825411603808313  Ohm");
    for (size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      if (i == 9) continue;  // the material's name is the caller's
      // Figures start at byte 28, after a label padded with spaces. Headings and blank lines are
      // shorter and are skipped.
      const bool figure = lines[i].size() > 28 && lines[i][27] == ' ';
      if (!figure) continue;
      // The Czech figure is taken from the end because accented letters fill two bytes in UTF-8.
      // "Průměr cívky" has three of them, so its 47cm starts at byte 31, not 28.
      EXPECT_EQ(lines[i].substr(28), czech[i].substr(czech[i].size() - (lines[i].size() - 28)));
      EXPECT_NE(lines[i][28], ' ');
    }
  }
}

}  // namespace
}  // namespace zetl
