/*
 * Lays out an already calculated set of antenna parameters as the lines of a bilingual report; it
 * computes no figures of its own. Each label is looked up by enum index in one table, taken in the
 * requested language and padded by characters, so that the values start in the same column in both
 * languages. Numbers are then formatted by FloatToStr or IntToStr and joined with a unit, which is
 * either fixed here or taken from the selectors' texts. No state changes between calls.
 */
#include "report.h"

#include <array>

#include "number_text.h"

namespace zetl {

namespace {

constexpr size_t FixedTextWidth = 28;

// Each enumerator is an index into Labels, so both lists must change together and in the same
// order. LabelCount sizes the table and has to stay last.
enum TLabel : size_t {
  Frequency,
  Antenna,
  LoopDiameter,
  WireDiameter,
  TurnCount,
  ParasiticCapacitance,
  Material,
  RelativePermeability,
  VacuumPermeability,
  Conductivity,
  Calculation,
  WireLength,
  SkinDepth,
  WireResistance,
  Inductance,
  Capacitance,
  LabelCount
};

// In the order of TLabel.
constexpr std::array<TBilingualText, LabelCount> Labels{{
    {"Zadaná frekvence:", "Frequency:"},
    {"Parametry antény:", "Antenna parameters:"},
    {"     Průměr cívky:", "     Loop diameter:"},
    {"     Průměr vodiče:", "     Wire diameter:"},
    {"     Počet závitů:", "     Number of turns:"},
    {"     Parazitní kapacita:", "     Parasitic capacitance:"},
    {"Materiál:", "Material:"},
    {"     ur:", "     ur:"},
    {"     u0:", "     u0:"},
    {"     Konduktivita:", "     Conductivity:"},
    {"Výpočet:", "Calculation:"},
    {"     Délka vodiče:", "     Wire length:"},
    {"     Hloubka vniku:", "     Skin depth:"},
    {"     Odpor vodiče:", "     Wire resistance:"},
    {"     Indukčnost:", "     Inductance:"},
    {"     Kapacita:", "     Capacitance:"},
}};
// The figures line up only when every label leaves a space before the 28th character.
static_assert(EnglishShorterThan(Labels, FixedTextWidth));

// UTF-8: every byte except a continuation byte (10xxxxxx) starts a character.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    // "     Průměr cívky:" takes 21 bytes but counts as 18 characters, so it gets 10 spaces;
    // counting bytes would shift its value three columns to the left.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

// The label padded with spaces to the 28th character; the value follows directly.
std::string FixedText(std::string_view label) {
  std::string text(label);
  const size_t width = CharacterCount(label);
  // The test also guards the unsigned subtraction, which would wrap to a huge count for a label
  // longer than the column.
  if (width < FixedTextWidth) text.append(FixedTextWidth - width, ' ');
  return text;
}

}  // namespace

// The span views a constant table with static lifetime, so it stays valid after the call; headings
// are included.
std::span<const TBilingualText> ReportLabelTexts() { return Labels; }

std::array<std::string, ReportLineCount> ReportLines(const TAntennaParameters& p,
                                                     const TReportSelectorTexts& selectors,
                                                     std::string_view decimalSeparator,
                                                     TLanguage language) {
  // Passing the separator explicitly keeps the report independent of the process locale.
  const auto real = [decimalSeparator](double value) {
    return FloatToStr(value, decimalSeparator);
  };
  const auto label = [language](TLabel l) { return FixedText(Labels[l].In(language)); };
  const auto heading = [language](TLabel l) { return std::string(Labels[l].In(language)); };
  // The order here is the line order. Fewer initialisers than ReportLineCount would still compile
  // and leave empty lines at the end.
  return {
      label(Frequency) + real(p.Frequency) + " Hz",
      "",
      heading(Antenna),
      "",
      label(LoopDiameter) + IntToStr(p.LoopDiameter) + selectors.LoopUnit,
      label(WireDiameter) + IntToStr(p.WireDiameter) + selectors.WireUnit,
      label(TurnCount) + IntToStr(p.TurnCount),
      label(ParasiticCapacitance) + real(p.ParasiticCapacitance) + selectors.CapacitanceUnit,
      "",
      label(Material) + selectors.Material,
      label(RelativePermeability) + real(p.RelativePermeability),
      label(VacuumPermeability) + real(p.VacuumPermeability) + "  H.m-1",
      label(Conductivity) + real(p.Conductivity) + "  S.m-1",
      "",
      heading(Calculation),
      "",
      label(WireLength) + real(p.WireLength) + "  m",
      label(SkinDepth) + real(p.SkinDepth),
      label(WireResistance) + real(p.WireResistance) + "  Ohm",
      label(Inductance) + real(p.Inductance) + "  H",
      label(Capacitance) + real(p.Capacitance) + "  F",
      "",
  };
}

}  // namespace zetl
