/*
 * Words a calibration fit and its problems for the operator, and lists the fit in English for the
 * command line. Problem clauses are looked up by enum value; the summaries set figures from the
 * fit between bilingual phrases, with Printed putting in the decimal separator. The RMS error in
 * hertz closes both the window's summary and the first listed line as the measure of how well the
 * fit meets its points. Usable() is not asked here, and the figures have a meaning only when it
 * holds.
 */
#include "calibration_text.h"

#include <array>
#include <charconv>

namespace zetl {

namespace {

using TProblem = TCalibrationFit::TProblem;
using TPointProblem = TCalibrationFit::TPointProblem;

// In the order of TProblem and of TPointProblem: clauses, which the window makes sentences of.
constexpr std::array<TBilingualText, 4> ProblemTexts{{
    {"", ""},
    {"žádné body kalibrace", "no calibration points"},
    {"body si odporují: vyšší krok musí dát nižší kmitočet",
     "the points contradict each other: a higher byte must give a lower frequency"},
    {"z těchto bodů nelze kalibraci spočítat", "no real loop fits the points"},
}};
// Guards the number of rows, not their order, and counts up to Degenerate: a value added after it
// has to be named here too.
static_assert(static_cast<size_t>(TProblem::Degenerate) + 1 == ProblemTexts.size());

constexpr std::array<TBilingualText, 3> PointProblemTexts{{
    {"", ""},
    {"odporuje jiným bodům, vynechán", "contradicts other points, left out"},
    {"daleko od proložení, vynechán", "far off the fit, left out"},
}};
static_assert(static_cast<size_t>(TPointProblem::FarOff) + 1 == PointProblemTexts.size());

// The values are plain indexes into Phrases, whose size is PhraseCount; it has to stay last, and a
// new phrase goes into the enum and the table at the same position.
enum TPhrase : size_t { Steps, Arrow, StepSeparator, FixedCapacitance, RmsError, PhraseCount };

// In the order of TPhrase: the words of the summaries, figures put in between.
constexpr std::array<TBilingualText, PhraseCount> Phrases{{
    {"Kroky (jmenovitě → proloženo, pF):", "Steps (nominal -> fitted, pF):"},
    {" → ", " -> "},
    {"; ", "; "},
    {" µH, pevná kapacita = ", " µH, fixed capacitance = "},
    {" pF, chyba (RMS) = ", " pF, error (RMS) = "},
}};

// to_chars, not printf: the process locale must not put its own separator in.
std::string Printed(double value, std::chars_format format, int precision,
                    std::string_view separator = ".") {
  // Room for the 309 whole digits of the largest double, its sign and the few decimals used here,
  // so the conversion does not run out of space.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  std::string text(buffer.data(), result.ptr);
  // Done on the finished text: "4.9" with "," becomes "4,9", and a figure printed without decimals
  // has no point to replace.
  if (const size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, separator);
  return text;
}

}  // namespace

std::string_view Text(TProblem problem, TLanguage language) {
  return RowOf(ProblemTexts, problem).In(language);
}

std::string_view Text(TPointProblem problem, TLanguage language) {
  return RowOf(PointProblemTexts, problem).In(language);
}

// A fit without faulty points carries an empty list, so a missing entry reads as None.
TCalibrationFit::TPointProblem PointProblem(const TCalibrationFit& fit, size_t point) {
  return point < fit.PointProblems.size() ? fit.PointProblems[point] : TPointProblem::None;
}

// Pairs the nominal and the fitted step of each bit, lowest first, in pF: "4 -> 4.9; 8 -> 8.7".
// Only the fitted side takes the separator, as the nominal side is whole.
std::string StepsSummary(const TCalibrationFit& fit, std::string_view separator,
                         TLanguage language) {
  const TBankSteps nominal = NominalSteps();
  const TBankSteps fitted = FittedSteps(fit);
  const auto say = [language](TPhrase phrase) { return Phrases[phrase].In(language); };
  std::string text(say(Steps));
  for (int32_t k = 0; k < BankStepCount; ++k)
    text.append(k == 0 ? " " : say(StepSeparator))
        .append(Printed(nominal[k] * 1e12, std::chars_format::fixed, 0))
        .append(say(Arrow))
        .append(Printed(fitted[k] * 1e12, std::chars_format::fixed, 1, separator));
  return text;
}

// Leaves the separator at the point and takes no language, so a script reads the same form
// whatever the window is set to.
std::vector<std::string> FitListing(const TCalibrationFit& fit) {
  std::string fitted = "inductance " + Printed(fit.InductanceH, std::chars_format::general, 6) +
                       " H, fixed capacitance " +
                       Printed(fit.FixedCapacitanceF * 1e12, std::chars_format::fixed, 2) +
                       " pF, rms error " + Printed(fit.RmsErrorHz, std::chars_format::fixed, 0) +
                       " Hz";
  const TBankSteps nominal = NominalSteps();
  const TBankSteps steps = FittedSteps(fit);
  std::string text = "steps (nominal -> fitted):";
  for (int32_t k = 0; k < BankStepCount; ++k)
    text += std::string(k == 0 ? " " : ", ") +
            Printed(nominal[k] * 1e12, std::chars_format::fixed, 0) + " -> " +
            Printed(steps[k] * 1e12, std::chars_format::fixed, 2) + " pF";
  return {fitted, text};
}

std::string FitSummary(const TCalibrationFit& fit, std::string_view separator, TLanguage language) {
  const auto fixed = [&](double value, int decimals) {
    return Printed(value, std::chars_format::fixed, decimals, separator);
  };
  const auto say = [language](TPhrase phrase) { return std::string(Phrases[phrase].In(language)); };
  // Scales the SI fields to the units of the phrases: 5.4321e-06 H becomes 5.4321 µH, and an RMS
  // error of 350 Hz becomes 0.35 kHz, where the listing gives it in whole hertz.
  return "L = " + fixed(fit.InductanceH * 1e6, 4) + say(FixedCapacitance) +
         fixed(fit.FixedCapacitanceF * 1e12, 1) + say(RmsError) + fixed(fit.RmsErrorHz / 1000, 2) +
         " kHz";
}

std::span<const TBilingualText> CalibrationPhraseTexts() { return Phrases; }

}  // namespace zetl
