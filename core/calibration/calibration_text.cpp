#include "calibration_text.h"

#include <array>
#include <cctype>
#include <charconv>

namespace zetl {

namespace {

using TProblem = TCalibrationFit::TProblem;
using TPointProblem = TCalibrationFit::TPointProblem;

// One table per kind of problem, each row its texts.
template <class TKind>
struct TText {
  TKind Problem;
  std::string_view Czech;  // UTF-8
  std::string_view English;

  constexpr std::string_view In(TLanguage language) const {
    return TBilingualText{Czech, English}.In(language);
  }
};

constexpr std::array<TText<TProblem>, 4> ProblemTexts{{
    {TProblem::None, "", ""},
    {TProblem::NoPoints, "Žádné body kalibrace.", "no calibration points"},
    {TProblem::Contradicting, "Body si odporují: vyšší krok musí dát nižší kmitočet.",
     "the points contradict each other: a higher byte must give a lower frequency"},
    {TProblem::Degenerate, "Z těchto bodů nelze kalibraci spočítat.",
     "no real loop fits the points"},
}};

constexpr std::array<TText<TPointProblem>, 3> PointProblemTexts{{
    {TPointProblem::None, "", ""},
    {TPointProblem::Contradicting, "odporuje jiným bodům, vynechán",
     "contradicts other points, left out"},
    {TPointProblem::FarOff, "daleko od proložení, vynechán", "far off the fit, left out"},
}};

enum TPhrase : size_t { Steps, Arrow, StepSeparator, FixedCapacitance, RmsError, PhraseCount };

// In the order of TPhrase: the words of the summaries, figures put in between.
constexpr std::array<TBilingualText, PhraseCount> Phrases{{
    {"Kroky (jmenovitě → proloženo, pF):", "Steps (nominal -> fitted, pF):"},
    {" → ", " -> "},
    {"; ", "; "},
    {" µH, pevná kapacita = ", " µH, fixed capacitance = "},
    {" pF, chyba (RMS) = ", " pF, error (RMS) = "},
}};

// The row of problem, or the table's first (None, no text).
template <class TKind, size_t Size>
const TText<TKind>& TextOf(const std::array<TText<TKind>, Size>& texts, TKind problem) {
  for (const TText<TKind>& text : texts)
    if (text.Problem == problem) return text;
  return texts.front();
}

// to_chars, not printf: the process locale must not put its own separator in.
std::string Printed(double value, std::chars_format format, int precision,
                    std::string_view separator = ".") {
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  std::string text(buffer.data(), result.ptr);
  if (const size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, separator);
  return text;
}

}  // namespace

std::string_view CzechText(TProblem problem) { return TextOf(ProblemTexts, problem).Czech; }

std::string_view EnglishText(TProblem problem) { return TextOf(ProblemTexts, problem).English; }

std::string_view CzechText(TPointProblem problem) {
  return TextOf(PointProblemTexts, problem).Czech;
}

std::string_view EnglishText(TPointProblem problem) {
  return TextOf(PointProblemTexts, problem).English;
}

TCalibrationFit::TPointProblem PointProblem(const TCalibrationFit& fit, size_t point) {
  return point < fit.PointProblems.size() ? fit.PointProblems[point] : TPointProblem::None;
}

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

std::string EnglishStepsSummary(const TCalibrationFit& fit) {
  const TBankSteps nominal = NominalSteps();
  const TBankSteps fitted = FittedSteps(fit);
  std::string text = "steps (nominal -> fitted):";
  for (int32_t k = 0; k < BankStepCount; ++k)
    text += std::string(k == 0 ? " " : ", ") +
            Printed(nominal[k] * 1e12, std::chars_format::fixed, 0) + " -> " +
            Printed(fitted[k] * 1e12, std::chars_format::fixed, 2) + " pF";
  return text;
}

std::string FitSummary(const TCalibrationFit& fit, std::string_view separator, TLanguage language) {
  const auto fixed = [&](double value, int decimals) {
    return Printed(value, std::chars_format::fixed, decimals, separator);
  };
  const auto say = [language](TPhrase phrase) { return std::string(Phrases[phrase].In(language)); };
  return "L = " + fixed(fit.InductanceH * 1e6, 4) + say(FixedCapacitance) +
         fixed(fit.FixedCapacitanceF * 1e12, 1) + say(RmsError) + fixed(fit.RmsErrorHz / 1000, 2) +
         " kHz";
}

std::string EnglishFitSummary(const TCalibrationFit& fit) {
  return "inductance " + Printed(fit.InductanceH, std::chars_format::general, 6) +
         " H, fixed capacitance " +
         Printed(fit.FixedCapacitanceF * 1e12, std::chars_format::fixed, 2) + " pF, rms error " +
         Printed(fit.RmsErrorHz, std::chars_format::fixed, 0) + " Hz";
}

std::string Text(TProblem problem, TLanguage language) {
  if (language == TLanguage::Czech) return std::string(CzechText(problem));
  // The English is the command line's clause; the window reads it as a sentence.
  std::string sentence(EnglishText(problem));
  if (sentence.empty()) return sentence;
  sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
  return sentence + ".";
}

std::string_view Text(TPointProblem problem, TLanguage language) {
  return TextOf(PointProblemTexts, problem).In(language);
}

std::span<const TBilingualText> CalibrationPhraseTexts() { return Phrases; }

}  // namespace zetl
