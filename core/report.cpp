/*
 * Lays out a calculation as a fixed array of text lines: a padded label, the value and its unit.
 * FixedText brings the values to one column, and CharacterCount makes that work for Czech labels
 * in UTF-8. Blank lines are entries of the array too.
 */
#include "report.h"

#include "number_text.h"

namespace zetl {

namespace {

// Counted in characters, not bytes.
constexpr size_t FixedTextWidth = 28;

// UTF-8: every byte except a continuation byte (10xxxxxx) starts a character.
size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (const char c : text) {
    // "Průměr" takes 8 bytes but counts as 6 characters; padding by bytes would pull its value two
    // columns left.
    if ((static_cast<unsigned char>(c) & 0xC0u) != 0x80u) ++count;
  }
  return count;
}

// The label padded with spaces to the 28th character; the value follows directly.
std::string FixedText(std::string_view label) {
  std::string text(label);
  const size_t width = CharacterCount(label);
  // "Materiál:" has 9 characters and gets 19 spaces. A label of 28 characters or more is kept
  // whole, with no space before the value.
  if (width < FixedTextWidth) text.append(FixedTextWidth - width, ' ');
  return text;
}

}  // namespace

std::array<std::string, ReportLineCount> ReportLines(const TAntennaParameters& p,
                                                     const TReportSelectorTexts& selectors,
                                                     std::string_view decimalSeparator,
                                                     TLanguage /*language*/) {
  // Puts the caller's decimal separator into each real number; whole numbers go through IntToStr
  // without it.
  const auto real = [decimalSeparator](double value) {
    return FloatToStr(value, decimalSeparator);
  };
  return {
      FixedText("Zadaná frekvence:") + real(p.Frequency) + " Hz",
      "",
      "Parametry antény:",
      "",
      FixedText("     Průměr cívky:") + IntToStr(p.LoopDiameter) + selectors.LoopUnit,
      FixedText("     Průměr vodiče:") + IntToStr(p.WireDiameter) + selectors.WireUnit,
      FixedText("     Počet závitů:") + IntToStr(p.TurnCount),
      FixedText("     Parazitní kapacita:") + real(p.ParasiticCapacitance) +
          selectors.CapacitanceUnit,
      "",
      FixedText("Materiál:") + selectors.Material,
      FixedText("     ur:") + real(p.RelativePermeability),
      FixedText("     u0:") + real(p.VacuumPermeability) + "  H.m-1",
      FixedText("     Konduktivita:") + real(p.Conductivity) + "  S.m-1",
      "",
      "Výpočet:",
      "",
      FixedText("     Délka vodiče:") + real(p.WireLength) + "  m",
      FixedText("     Hloubka vniku:") + real(p.SkinDepth),
      FixedText("     Odpor vodiče:") + real(p.WireResistance) + "  Ohm",
      FixedText("     Indukčnost:") + real(p.Inductance) + "  H",
      FixedText("     Kapacita:") + real(p.Capacitance) + "  F",
      "",
  };
}

}  // namespace zetl
