/*
 * Turns a tuning readout into labelled lines in one language. Printed writes bare digits without
 * the locale; Fixed and Significant add the sign, the grouping and the caller's separator;
 * FrequencyText chooses between them by size. ReadoutText sets these figures between the Phrases
 * and keeps the warnings apart, and ReadoutLines appends the warnings to the figures. A figure the
 * readout does not have either loses its line or is replaced by a phrase that says so.
 */
#include "readout_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <utility>

namespace zetl {

namespace {

constexpr int SignificantDigits = 3;
constexpr int KilohertzDecimals = 2;  // 10 Hz: a fraction of any loop's bandwidth
constexpr int PicofaradDecimals = 1;

// The first three must follow the order of TBankKnowledge, because ReadoutText adds the knowledge
// to FromModel. PhraseCount sizes the table and stays last, and each phrase needs its row at the
// same place in Phrases.
enum TPhrase : size_t {
  FromModel,
  FromFound,
  FromCalibration,
  Achieved,
  AchievedStep,
  Resonance,
  NoResonance,
  Offset,
  Bandwidth,
  Swr,
  NearestStep,
  Quality,
  RadiationResistance,
  LossResistance,
  Efficiency,
  CapacitorVoltage,
  VoltageAtPower,
  BankRange,
  NoStepResonates,
  NoUpperLimit,
  RangeFrom,
  RangeTo,
  OutsideBandwidth,
  OutsideBankRange,
  PhraseCount
};

// In the order of TPhrase: the words of the lines, the figures and units put in between.
constexpr std::array<TBilingualText, PhraseCount> Phrases{{
    {"Hodnoty podle modelu smyčky", "Figures from the loop's model"},
    {"Hodnoty podle rezonance nalezené hledáním", "Figures from the resonance the search found"},
    {"Hodnoty podle kalibrace", "Figures from the calibration"},
    {"Dosažená kapacita: ", "Capacitance reached: "},
    {" pF (krok ", " pF (step "},
    {"Rezonance: ", "Resonance: "},
    {"Rezonance: žádná, kapacita není kladná", "Resonance: none, the capacitance is not positive"},
    {"Odchylka: ", "Offset: "},
    {"Šířka pásma (ČSV 2:1): ", "Bandwidth (SWR 2:1): "},
    {"ČSV na zadaném kmitočtu: ", "SWR at the wanted frequency: "},
    {"Nejbližší krok: ", "Nearest step: "},
    {"Činitel jakosti Q: ", "Quality factor Q: "},
    {"Vyzařovací odpor: ", "Radiation resistance: "},
    {"Ztrátový odpor: ", "Loss resistance: "},
    {"Účinnost: ", "Efficiency: "},
    {"Napětí na kondenzátoru: ", "Capacitor voltage: "},
    {" V při ", " V at "},
    {"Rozsah banky: ", "Bank range: "},
    {"žádný krok nedává rezonanci", "no step gives a resonance"},
    {", bez horní meze", ", no upper limit"},
    {"od ", "from "},
    {" až ", " to "},
    {"Rezonance je mimo šířku pásma.", "The resonance lies outside the bandwidth."},
    {"Kmitočet je mimo rozsah banky", "The frequency lies outside the bank's range"},
}};

// Whole digits in groups of three, separated by a space as Czech writes them.
std::string Grouped(std::string_view digits) {
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A space goes in where the digits still to come are a multiple of three: in "12345" before
    // the 3, giving "12 345". The test of i keeps a space from the front of "123".
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ' ';
    text += digits[i];
  }
  return text;
}

// The whole part must come without a sign, which Grouped would count as a digit. The fraction is
// not grouped, and without one the separator is left out too.
std::string WithSeparator(std::string_view whole, std::string_view fraction,
                          std::string_view separator) {
  std::string text = Grouped(whole);
  if (!fraction.empty()) text.append(separator).append(fraction);
  return text;
}

// to_chars, not printf: the process locale must not put its own separator in.
std::string Printed(double magnitude, std::chars_format format, int precision) {
  // Room for the 309 whole digits of the largest double in fixed format, with a point and the few
  // decimals used here.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, format, precision);
  return std::string(buffer.data(), result.ptr);
}

// Kept apart from the digits so that grouping sees digits alone. Negative zero gets no sign.
std::string Sign(double value) { return value < 0 ? "-" : ""; }

std::string Fixed(double value, int decimals, std::string_view separator) {
  if (!std::isfinite(value)) return Printed(value, std::chars_format::general, 6);
  const std::string text = Printed(std::fabs(value), std::chars_format::fixed, decimals);
  const size_t point = text.find('.');
  // With no decimals asked for there is no point to split at.
  if (point == std::string::npos) return Sign(value) + Grouped(text);
  return Sign(value) + WithSeparator(std::string_view(text).substr(0, point),
                                     std::string_view(text).substr(point + 1), separator);
}

// Rounded to three significant digits and written without an exponent: 0,000279 or 2 300.
std::string Significant(double value, std::string_view separator) {
  // "inf" and "nan" have no exponent for the steps below to take apart.
  if (!std::isfinite(value)) return Printed(value, std::chars_format::general, 6);
  // Zero would otherwise come out with two decimals, as "0,00".
  if (value == 0) return "0";
  // "d.dde[+-]x": the rounded digits and the exponent of the first one.
  const std::string text =
      Printed(std::fabs(value), std::chars_format::scientific, SignificantDigits - 1);
  // The value is already rounded here, so the exponent is that of the rounded figure: 999.6 is
  // "1.00e+03" and ends as "1 000". The digits are joined without their point, "2.79e-04" giving
  // "279" and -4.
  const size_t e = text.find('e');
  std::string digits = text.substr(0, 1) + text.substr(2, e - 2);
  int exponent = 0;
  std::string_view exponentText = std::string_view(text).substr(e + 1);
  // from_chars takes a minus but no plus.
  if (exponentText.starts_with('+')) exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

  const int wholeDigits = exponent + 1;
  // The first digit stands behind the point. For 0.000279 the exponent -4 makes wholeDigits -3, so
  // three zeros go before "279".
  if (wholeDigits <= 0) {
    const std::string fraction = std::string(static_cast<size_t>(-wholeDigits), '0') + digits;
    return Sign(value) + WithSeparator("0", fraction, separator);
  }
  const auto whole = static_cast<size_t>(wholeDigits);
  // Zeros fill up the whole part: 2300 has the digits "230" and four whole places, so one zero is
  // added. With 45.67 the digits "457" outnumber the two whole places and are split into "45,7"
  // below.
  if (digits.size() <= whole)
    return Sign(value) + Grouped(digits.append(whole - digits.size(), '0'));
  return Sign(value) + WithSeparator(std::string_view(digits).substr(0, whole),
                                     std::string_view(digits).substr(whole), separator);
}

}  // namespace

// kHz to 10 Hz; below 1 kHz, in Hz to three digits. What rounds to 1 000 Hz is 1,00 kHz.
std::string FrequencyText(double hz, std::string_view separator) {
  // The magnitude decides, so a negative offset changes unit at the same place: -1500 gives "-1,50
  // kHz". From 999.5 up, three digits would already round to 1 000 Hz.
  if (std::fabs(hz) >= 999.5) return Fixed(hz / 1000, KilohertzDecimals, separator) + " kHz";
  return Significant(hz, separator) + " Hz";
}

namespace {

// A whole number of watts as it is; a fraction to three digits.
std::string PowerText(double watts, std::string_view separator) {
  // 1234 W stays "1 234", where three digits would make it "1 230"; 2.5 W is "2,50". Whole numbers
  // from 1e15 up are rounded to three digits as well.
  if (watts == std::floor(watts) && watts < 1e15) return Fixed(watts, 0, separator);
  return Significant(watts, separator);
}

std::string OffsetText(double hz, std::string_view separator) {
  // The minus comes from FrequencyText; an offset of exactly zero has no sign.
  return (hz > 0 ? "+" : "") + FrequencyText(hz, separator);
}

// The phrases of one language.
struct TPhrases {
  TLanguage Language;
  // Returns a std::string so that phrases and figures can be joined with +.
  std::string operator[](TPhrase phrase) const { return std::string(Phrases[phrase].In(Language)); }
};

// Empty when no byte gives a resonance.
std::string BankRangeText(const TTuningReadout& r, std::string_view separator,
                          const TPhrases& say) {
  if (!r.LowestHz) return "";
  // Without a highest resonance the range is open upwards, and only its lower end is given after
  // "from". BankRangeLine adds that there is no upper limit; the warning does not.
  if (!r.HighestHz) return say[RangeFrom] + FrequencyText(*r.LowestHz, separator);
  return FrequencyText(*r.LowestHz, separator) + say[RangeTo] +
         FrequencyText(*r.HighestHz, separator);
}

std::string BankRangeLine(const TTuningReadout& r, std::string_view separator,
                          const TPhrases& say) {
  const std::string range = BankRangeText(r, separator, say);
  // An empty range means that no byte resonates, which the line says in words instead of figures.
  if (range.empty()) return say[BankRange] + say[NoStepResonates];
  if (!r.HighestHz) return say[BankRange] + range + say[NoUpperLimit];
  return say[BankRange] + range;
}

std::string OutOfRangeWarning(const TTuningReadout& r, std::string_view separator,
                              const TPhrases& say) {
  const std::string range = BankRangeText(r, separator, say);
  // Without a range to quote, the brackets are left out as well.
  if (range.empty()) return say[OutsideBankRange] + ".";
  return say[OutsideBankRange] + " (" + range + ").";
}

}  // namespace

std::span<const TBilingualText> ReadoutPhraseTexts() { return Phrases; }

TReadoutText ReadoutText(const TTuningReadout& r, std::string_view decimalSeparator,
                         TBankKnowledge knowledge, TLanguage language) {
  const std::string_view sep = decimalSeparator;
  const TPhrases say{language};
  TReadoutText text;
  std::vector<std::string>& lines = text.Figures;
  // Guards the phrases' side of the sum below: knowledge 0, 1 or 2 must land on the model's, the
  // search's or the calibration's heading.
  static_assert(FromFound == FromModel + 1 && FromCalibration == FromModel + 2);
  lines.push_back(say[static_cast<TPhrase>(FromModel + static_cast<size_t>(knowledge))]);

  lines.push_back(say[Achieved] + Fixed(r.AchievedCapacitanceF * 1e12, PicofaradDecimals, sep) +
                  say[AchievedStep] + std::to_string(r.ControlByte) + ")");
  if (r.AchievedResonanceHz) {
    lines.push_back(say[Resonance] + FrequencyText(*r.AchievedResonanceHz, sep));
  } else {
    lines.push_back(say[NoResonance]);
  }
  // Unlike the resonance, which has a phrase for its absence, a missing offset simply has no line;
  // the same holds for the SWR and the nearest step.
  if (r.OffsetHz) lines.push_back(say[Offset] + OffsetText(*r.OffsetHz, sep));
  lines.push_back(say[Bandwidth] + FrequencyText(r.BandwidthHz, sep));
  if (r.Swr) lines.push_back(say[Swr] + Significant(*r.Swr, sep));
  if (r.NearestByte && r.NearestResonanceHz) {
    lines.push_back(say[NearestStep] + std::to_string(*r.NearestByte) + " (" +
                    FrequencyText(*r.NearestResonanceHz, sep) + ")");
  }
  lines.push_back(say[Quality] + Significant(r.Q, sep));
  lines.push_back(say[RadiationResistance] + Significant(r.RadiationResistanceOhm, sep) + " Ω");
  lines.push_back(say[LossResistance] + Significant(r.LossResistanceOhm, sep) + " Ω");
  // The readout holds a fraction: 0.25 prints as "25,0 %".
  lines.push_back(say[Efficiency] + Significant(r.Efficiency * 100, sep) + " %");
  lines.push_back(say[CapacitorVoltage] + Significant(r.CapacitorVoltageV, sep) +
                  say[VoltageAtPower] + PowerText(r.PowerW, sep) + " W");
  lines.push_back(BankRangeLine(r, sep, say));

  // WithinBandwidth is false by default, so without a resonance this test alone would warn of one
  // lying outside; the figures already say there is none.
  if (r.AchievedResonanceHz && !r.WithinBandwidth) text.Warnings.push_back(say[OutsideBandwidth]);
  if (!r.InBankRange) text.Warnings.push_back(OutOfRangeWarning(r, sep, say));
  return text;
}

std::vector<std::string> ReadoutLines(const TTuningReadout& readout,
                                      std::string_view decimalSeparator, TBankKnowledge knowledge,
                                      TLanguage language) {
  TReadoutText text = ReadoutText(readout, decimalSeparator, knowledge, language);
  // The strings are moved, not copied, since text is a local that is not used afterwards.
  text.Figures.insert(text.Figures.end(), std::make_move_iterator(text.Warnings.begin()),
                      std::make_move_iterator(text.Warnings.end()));
  // The move is needed: Figures is a member of the local, not a local itself, so a plain return
  // would copy the list.
  return std::move(text.Figures);
}

}  // namespace zetl
