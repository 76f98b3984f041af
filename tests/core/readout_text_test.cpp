/*
 * Checks the text lines made from a tuning readout, in Czech and English, mostly by exact
 * comparison of whole lines. Readouts come from two places: a real calculation on the default
 * parameters, which covers the path from the typed entry to the text, and a readout filled in by
 * hand, which reaches roundings and missing values directly. Figures come first and warnings last,
 * so several tests look only at the final line. A change of wording, rounding or line order in the
 * formatter has to be matched here.
 */
#include "readout_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "default_parameters.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing_support::DefaultParameters;

// Runs the whole chain for one typed entry: calculate, turn the parameters into a readout, then
// format it in the default language. The tests pass unit 1 for entries in MHz, so "7" means 7 000
// kHz.
std::vector<std::string> CalculatedLines(std::string_view entry, int32_t unit,
                                         std::string_view separator, TBankKnowledge knowledge) {
  TAntennaParameters p = DefaultParameters();
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. After a rejected entry the lines are still built, and
  // the test is already marked as failed.
  EXPECT_EQ(Calculate(p, entry, unit), TCalculationOutcome::Accepted);
  return ReadoutLines(TuningReadout(ReadoutInputOf(p)), separator, knowledge);
}

// Matches a whole line exactly; a line that merely contains the text does not count.
bool HasLine(const std::vector<std::string>& lines, std::string_view line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(ReadoutTextTest, DefaultLoopAtSevenMHzWithComma) {
  // Comparing the full list also pins the order and rules out extra lines. The figures hang
  // together: 7 036,14 kHz less the wanted 7 000 kHz is the offset of +36,14 kHz, far more than
  // the 6,19 kHz bandwidth, hence the closing warning.
  const std::vector<std::string> expected{
      "Hodnoty podle modelu smyčky",
      "Dosažená kapacita: 340,0 pF (krok 85)",
      "Rezonance: 7 036,14 kHz",
      "Odchylka: +36,14 kHz",
      "Šířka pásma (ČSV 2:1): 6,19 kHz",
      "ČSV na zadaném kmitočtu: 69,7",
      "Nejbližší krok: 86 (6 995,11 kHz)",
      "Činitel jakosti Q: 799",
      "Vyzařovací odpor: 0,000279 Ω",
      "Ztrátový odpor: 0,0825 Ω",
      "Účinnost: 0,337 %",
      "Napětí na kondenzátoru: 2 300 V při 100 W",
      "Rozsah banky: od 4 062,32 kHz, bez horní meze",
      "Rezonance je mimo šířku pásma.",
  };
  EXPECT_EQ(CalculatedLines("7", 1, ",", TBankKnowledge::Model), expected);
}

// The first line says where the byte's resonance is known from.
TEST(ReadoutTextTest, PointSeparatorAndTheKnowledgeLine) {
  for (const auto& [knowledge, first] :
       {std::pair{TBankKnowledge::Model, "Hodnoty podle modelu smyčky"},
        std::pair{TBankKnowledge::Found, "Hodnoty podle rezonance nalezené hledáním"},
        std::pair{TBankKnowledge::Calibration, "Hodnoty podle kalibrace"}}) {
    const auto lines = CalculatedLines("7", 1, ".", knowledge);
    // Stops the test here if there are no lines, since front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), first);
    EXPECT_TRUE(HasLine(lines, "Rezonance: 7 036.14 kHz"));
    EXPECT_TRUE(HasLine(lines, "Vyzařovací odpor: 0.000279 Ω"));
  }
}

TEST(ReadoutTextTest, BelowTheBankWarnsOfTheRange) {
  // 1 MHz is below the bank's lowest resonance of 4 062,32 kHz, so both warnings are expected
  // together.
  const auto lines = CalculatedLines("1", 1, ",", TBankKnowledge::Model);
  EXPECT_TRUE(HasLine(lines, "Rezonance je mimo šířku pásma."));
  EXPECT_TRUE(HasLine(lines, "Kmitočet je mimo rozsah banky (od 4 062,32 kHz)."));
}

// A readout built by hand around figures that test the rounding.
TTuningReadout TunedReadout() {
  TTuningReadout r;
  r.FrequencyHz = 7e6;
  r.ControlByte = 85;
  r.PowerW = 100;
  r.AchievedCapacitanceF = 340e-12;
  r.AchievedResonanceHz = 7000500;
  r.OffsetHz = 500;
  r.NearestByte = 85;
  r.NearestResonanceHz = 7000500;
  r.RadiationResistanceOhm = 0.5;
  r.LossResistanceOhm = 0.25;
  r.Q = 799.2;
  r.BandwidthHz = 6193.67;
  r.Swr = 1.2;
  // A fraction, shown as a percentage: 0.6667 becomes 66,7 %. It agrees with the resistances
  // above, 0.5 / (0.5 + 0.25).
  r.Efficiency = 0.6667;
  r.CapacitorVoltageV = 2300;
  r.LowestHz = 4062316.56;
  r.HighestHz = 12e6;
  r.InBankRange = true;
  r.WithinBandwidth = true;
  return r;
}

TEST(ReadoutTextTest, TunedLoopHasNoWarningsAndAClosedRange) {
  const auto lines = ReadoutLines(TunedReadout(), ",", TBankKnowledge::Model);
  // Warnings follow the figures, so the range as the last line shows that there are none.
  EXPECT_EQ(lines.back(), "Rozsah banky: 4 062,32 kHz až 12 000,00 kHz");
  EXPECT_TRUE(HasLine(lines, "Odchylka: +500 Hz"));
  EXPECT_TRUE(HasLine(lines, "Účinnost: 66,7 %"));

  TTuningReadout outside = TunedReadout();
  outside.FrequencyHz = 13e6;
  // Set by hand, because changing the frequency recomputes nothing in the readout.
  outside.InBankRange = false;
  EXPECT_EQ(ReadoutLines(outside, ",", TBankKnowledge::Model).back(),
            "Kmitočet je mimo rozsah banky (4 062,32 kHz až 12 000,00 kHz).");
}

TEST(ReadoutTextTest, ThreeSignificantDigitsAndOffsets) {
  // Rounding may carry into a new digit: 9.996 gives 10,0 and not 10,00. The offset's unit follows
  // the rounded value, so 999.4 stays +999 Hz while 999.6 becomes +1,00 kHz. Zero has no sign.
  const struct {
    double Q;
    const char* QLine;
    double Offset;
    const char* OffsetLine;
  } cases[] = {
      {0, "Činitel jakosti Q: 0", 0, "Odchylka: 0 Hz"},
      {0.5, "Činitel jakosti Q: 0,500", 999.4, "Odchylka: +999 Hz"},
      {9.996, "Činitel jakosti Q: 10,0", 999.6, "Odchylka: +1,00 kHz"},
      {999.6, "Činitel jakosti Q: 1 000", 1000, "Odchylka: +1,00 kHz"},
      {1234567, "Činitel jakosti Q: 1 230 000", -36138.68, "Odchylka: -36,14 kHz"},
      {0.00027888, "Činitel jakosti Q: 0,000279", -1234567.891, "Odchylka: -1 234,57 kHz"},
  };
  for (const auto& c : cases) {
    TTuningReadout r = TunedReadout();
    r.Q = c.Q;
    r.OffsetHz = c.Offset;
    const auto lines = ReadoutLines(r, ",", TBankKnowledge::Model);
    // HasLine yields only a bool, so the expected text is streamed to name the failing case.
    EXPECT_TRUE(HasLine(lines, c.QLine)) << c.QLine;
    EXPECT_TRUE(HasLine(lines, c.OffsetLine)) << c.OffsetLine;
  }
}

// A calibration with a negative fixed capacitance can leave the byte, or the whole bank,
// without a resonance.
TEST(ReadoutTextTest, NoResonanceSaysSo) {
  TTuningReadout r = TunedReadout();
  r.AchievedCapacitanceF = -2e-12;
  r.AchievedResonanceHz.reset();
  r.OffsetHz.reset();
  r.Swr.reset();
  r.NearestByte.reset();
  r.NearestResonanceHz.reset();
  r.LowestHz.reset();
  r.HighestHz.reset();
  r.InBankRange = false;
  // Although this is false, no bandwidth warning is expected: without a resonance there is nothing
  // to lie outside the bandwidth. The offset, SWR and nearest step lines drop out too.
  r.WithinBandwidth = false;
  const std::vector<std::string> expected{
      "Hodnoty podle modelu smyčky",
      "Dosažená kapacita: -2,0 pF (krok 85)",
      "Rezonance: žádná, kapacita není kladná",
      "Šířka pásma (ČSV 2:1): 6,19 kHz",
      "Činitel jakosti Q: 799",
      "Vyzařovací odpor: 0,500 Ω",
      "Ztrátový odpor: 0,250 Ω",
      "Účinnost: 66,7 %",
      "Napětí na kondenzátoru: 2 300 V při 100 W",
      "Rozsah banky: žádný krok nedává rezonanci",
      "Kmitočet je mimo rozsah banky.",
  };
  EXPECT_EQ(ReadoutLines(r, ",", TBankKnowledge::Model), expected);
}

}  // namespace
}  // namespace zetl

namespace zetl {
namespace {

// The English lines carry the Czech lines' figures in the same format: only the words change.
TEST(ReadoutTextTest, EnglishAtSevenMHzAndEveryRangeLine) {
  TAntennaParameters p = DefaultParameters();
  ASSERT_EQ(Calculate(p, "7", 1), TCalculationOutcome::Accepted);
  const std::vector<std::string> expected{
      "Figures from the calibration",
      "Capacitance reached: 340,0 pF (step 85)",
      "Resonance: 7 036,14 kHz",
      "Offset: +36,14 kHz",
      "Bandwidth (SWR 2:1): 6,19 kHz",
      "SWR at the wanted frequency: 69,7",
      "Nearest step: 86 (6 995,11 kHz)",
      "Quality factor Q: 799",
      "Radiation resistance: 0,000279 Ω",
      "Loss resistance: 0,0825 Ω",
      "Efficiency: 0,337 %",
      "Capacitor voltage: 2 300 V at 100 W",
      "Bank range: from 4 062,32 kHz, no upper limit",
      "The resonance lies outside the bandwidth.",
  };
  EXPECT_EQ(ReadoutLines(TuningReadout(ReadoutInputOf(p)), ",", TBankKnowledge::Calibration,
                         TLanguage::English),
            expected);

  TTuningReadout outside = TunedReadout();
  // The frequency stays at 7 MHz, inside the limits, so the warning expected below depends on this
  // flag and not on a comparison of the figures.
  outside.InBankRange = false;
  const TReadoutText closed = ReadoutText(outside, ".", TBankKnowledge::Model, TLanguage::English);
  EXPECT_EQ(closed.Figures.back(), "Bank range: 4 062.32 kHz to 12 000.00 kHz");
  EXPECT_EQ(closed.Warnings,
            std::vector<std::string>{
                "The frequency lies outside the bank's range (4 062.32 kHz to 12 000.00 kHz)."});

  // The upper limit stays set at 12 MHz; a missing lower limit is enough for the text to say that
  // no step gives a resonance.
  outside.LowestHz.reset();
  outside.AchievedResonanceHz.reset();
  const TReadoutText none = ReadoutText(outside, ".", TBankKnowledge::Model, TLanguage::English);
  EXPECT_TRUE(HasLine(none.Figures, "Resonance: none, the capacitance is not positive"));
  EXPECT_EQ(none.Figures.back(), "Bank range: no step gives a resonance");
  EXPECT_EQ(none.Warnings,
            std::vector<std::string>{"The frequency lies outside the bank's range."});
}

}  // namespace
}  // namespace zetl
