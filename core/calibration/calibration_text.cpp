/*
 * Builds the texts of a calibration fit from tables of bilingual clauses and from figures printed
 * without the locale. The Text overloads look up one clause by its enum value, while StepsSummary,
 * FitSummary and OutsideSpanText put figures between the Phrases of the language asked for.
 * FitListing is in English with a decimal point whatever the window uses, since a script reads it.
 * The counts of points and of measured resonances leave out those the fit marked with a problem.
 * Nothing is kept between calls, and the fit is only read.
 */
#include "calibration_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zetl {

namespace {

using TProblem = TCalibrationFit::TProblem;
using TPointProblem = TCalibrationFit::TPointProblem;

// In the order of TProblem and of TPointProblem: clauses, which the window makes sentences of.
constexpr std::array<TBilingualText, 4> ProblemTexts{{
    {"", ""},
    {"žádné body kalibrace", "no calibration points"},
    {"body si odporují: vyšší krok musí dát nižší kmitočet",
     "the points contradict each other: a higher step must give a lower frequency"},
    {"z těchto bodů nelze kalibraci spočítat", "no real loop fits the points"},
}};
// Ties the number of rows to the last enumerator, so a value put in before it without a row stops
// the build. The order of the rows is not checked and must be kept by hand.
static_assert(static_cast<size_t>(TProblem::Degenerate) + 1 == ProblemTexts.size());

constexpr std::array<TBilingualText, 3> PointProblemTexts{{
    {"", ""},
    {"odporuje jiným bodům, vynechán", "contradicts other points, left out"},
    {"daleko od proložení, vynechán", "far off the fit, left out"},
}};
static_assert(static_cast<size_t>(TPointProblem::FarOff) + 1 == PointProblemTexts.size());

// In the order of TCaution: why the fit is the model's loop, a clause.
constexpr std::array<TBilingualText, 3> CautionTexts{{
    {"", ""},
    {"body by daly zápornou pevnou kapacitu, platí model posunutý o jejich průměr",
     "the points would give a fixed capacitance below zero: the model stands, moved by their mean"},
    {"body by daly indukčnost daleko od geometrie, platí model posunutý o jejich průměr",
     "the points would give an inductance far from the geometry's: the model stands, moved by "
     "their mean"},
}};
static_assert(static_cast<size_t>(TCalibrationFit::TCaution::InductanceFarFromModel) + 1 ==
              CautionTexts.size());

// Unscoped, so that a value indexes Phrases directly. PhraseCount sizes the table and must stay
// last; a phrase put in here needs its row at the same place there.
enum TPhrase : size_t {
  Steps,
  Arrow,
  StepSeparator,
  FixedCapacitance,
  ExactPoints,
  Of,
  Worst,
  StepUnit,
  OutsideSpan,
  SpanDash,
  MeasuredResonances,
  Hz,
  PhraseCount
};

// In the order of TPhrase: the words of the summaries, figures put in between.
constexpr std::array<TBilingualText, PhraseCount> Phrases{{
    {"Kroky (jmenovitě → proloženo, pF):", "Steps (nominal -> fitted, pF):"},
    {" → ", " -> "},
    {"; ", "; "},
    {" µH, pevná kapacita = ", " µH, fixed capacitance = "},
    {" pF, přesné body: ", " pF, points exact: "},
    {" z ", " of "},
    {", nejhorší ", ", worst "},
    {" kroku", " steps"},
    {"mimo změřený rozsah ", "outside the measured span "},
    {"–", "-"},
    {", změřené rezonance: ", ", measured resonances: "},
    {" Hz", " Hz"},
}};

// to_chars, not printf: the process locale must not put its own separator in.
std::string Printed(double value, std::chars_format format, int precision,
                    std::string_view separator = ".") {
  // The largest double has 309 whole digits in fixed format; with a sign, a point and the few
  // decimals asked for here it fits.
  std::array<char, 400> buffer{};
  const auto result =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format, precision);
  std::string text(buffer.data(), result.ptr);
  // There is at most one point, and none with precision 0 or for inf and nan, which stay as they
  // are. The separator is a string and may take more than one byte.
  if (const size_t point = text.find('.'); point != std::string::npos)
    text.replace(point, 1, separator);
  return text;
}

// A clause that begins with an ASCII letter, as a sentence.
std::string AsSentence(std::string_view clause) {
  std::string text(clause);
  // 32 is the distance between the cases in ASCII: "body" becomes "Body". A clause that begins
  // with a multi-byte Czech letter keeps it as it is.
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 32);
  return text + ".";
}

// How many measured resonances the fit stands on, and the largest of their residuals in Hz.
struct TMeasuredStood {
  size_t Count = 0;
  double WorstHz = 0;
};
// Residuals of 50 and -120 Hz with a third of 900 Hz marked as left out give Count 2 and WorstHz
// 120.
TMeasuredStood MeasuredStoodOn(const TCalibrationFit& fit) {
  TMeasuredStood stood;
  for (size_t i = 0; i < fit.MeasuredResidualHz.size(); ++i) {
    // A residual without an entry in MeasuredProblems counts as stood on, in agreement with
    // MeasuredProblem, which answers None for it.
    if (i < fit.MeasuredProblems.size() &&
        fit.MeasuredProblems[i] != TCalibrationFit::TPointProblem::None)
      continue;
    ++stood.Count;
    // A residual that is not finite still counts as a resonance, but an infinite one must not
    // become the worst.
    if (std::isfinite(fit.MeasuredResidualHz[i]))
      stood.WorstHz = std::max(stood.WorstHz, std::abs(fit.MeasuredResidualHz[i]));
  }
  return stood;
}

}  // namespace

std::string_view Text(TProblem problem, TLanguage language) {
  return RowOf(ProblemTexts, problem).In(language);
}

std::string_view Text(TCalibrationFit::TCaution caution, TLanguage language) {
  return RowOf(CautionTexts, caution).In(language);
}

std::string_view Text(TPointProblem problem, TLanguage language) {
  return RowOf(PointProblemTexts, problem).In(language);
}

// An index past the end of PointProblems gives None instead of reading outside it, so a fit with a
// shorter list has its remaining points taken as good; PointsStoodOn relies on this.
TCalibrationFit::TPointProblem PointProblem(const TCalibrationFit& fit, size_t point) {
  return point < fit.PointProblems.size() ? fit.PointProblems[point] : TPointProblem::None;
}

TCalibrationFit::TPointProblem MeasuredProblem(const TCalibrationFit& fit, size_t measured) {
  return measured < fit.MeasuredProblems.size() ? fit.MeasuredProblems[measured]
                                                : TPointProblem::None;
}

std::string StepsSummary(const TCalibrationFit& fit, std::string_view separator,
                         TLanguage language) {
  const TBankSteps nominal = NominalSteps();
  const TBankSteps fitted = FittedSteps(fit);
  const auto say = [language](TPhrase phrase) { return Phrases[phrase].In(language); };
  std::string text(say(Steps));
  // Farads times 1e12 are picofarads: 4e-12 prints as "4". The nominal step has no decimals and so
  // needs no separator. The steps are parted by semicolons, which a decimal comma in the fitted
  // figure cannot be mistaken for.
  for (int32_t k = 0; k < BankStepCount; ++k)
    text.append(k == 0 ? " " : say(StepSeparator))
        .append(Printed(nominal[k] * 1e12, std::chars_format::fixed, 0))
        .append(say(Arrow))
        .append(Printed(fitted[k] * 1e12, std::chars_format::fixed, 1, separator));
  return text;
}

std::string ResidualText(double residualSteps, std::string_view separator) {
  // Rounded before it is printed, or a residual of -0.004 would print as "-0.00".
  const double rounded = std::round(residualSteps * 100) / 100 + 0.0;
  // For -0.004 the rounding leaves -0.0, and adding 0.0 makes it +0.0, so the text is "+0.00". A
  // negative value brings its own minus from Printed.
  return (rounded >= 0 ? "+" : "") + Printed(rounded, std::chars_format::fixed, 2, separator);
}

// Printed is called without a separator here, so the point stands in every figure. The general
// format drops trailing zeros and turns to an exponent for small values: 5.4321e-6 H is
// "5.4321e-06".
std::vector<std::string> FitListing(const TCalibrationFit& fit) {
  std::string fitted = "inductance " + Printed(fit.InductanceH, std::chars_format::general, 6) +
                       " H, fixed capacitance " +
                       Printed(fit.FixedCapacitanceF * 1e12, std::chars_format::fixed, 2) +
                       " pF, points reproduced exactly " + std::to_string(fit.ExactPoints) +
                       " of " + std::to_string(PointsStoodOn(fit)) + ", worst residual " +
                       Printed(fit.WorstResidualSteps, std::chars_format::fixed, 2) + " steps";
  // The part about measured resonances is left out altogether when none stands in the fit.
  if (const TMeasuredStood measured = MeasuredStoodOn(fit); measured.Count > 0)
    fitted += ", measured resonances " + std::to_string(measured.Count) + ", worst residual " +
              Printed(measured.WorstHz, std::chars_format::fixed, 0) + " Hz";
  const TBankSteps nominal = NominalSteps();
  const TBankSteps steps = FittedSteps(fit);
  std::string text = "steps (nominal -> fitted):";
  for (int32_t k = 0; k < BankStepCount; ++k)
    text += std::string(k == 0 ? " " : ", ") +
            Printed(nominal[k] * 1e12, std::chars_format::fixed, 0) + " -> " +
            Printed(steps[k] * 1e12, std::chars_format::fixed, 2) + " pF";
  std::vector<std::string> lines{fitted, text};
  // The caution is a line of its own, so the list has two lines or three.
  if (fit.Caution != TCalibrationFit::TCaution::None)
    lines.push_back(std::string(Text(fit.Caution, TLanguage::English)));
  return lines;
}

std::string FitSummary(const TCalibrationFit& fit, std::string_view separator, TLanguage language) {
  const auto fixed = [&](double value, int decimals) {
    return Printed(value, std::chars_format::fixed, decimals, separator);
  };
  // Makes a std::string, unlike the one in StepsSummary, because the parts here are joined with +.
  const auto say = [language](TPhrase phrase) { return std::string(Phrases[phrase].In(language)); };
  std::string text = "L = " + fixed(fit.InductanceH * 1e6, 4) + say(FixedCapacitance) +
                     fixed(fit.FixedCapacitanceF * 1e12, 1) + say(ExactPoints) +
                     std::to_string(fit.ExactPoints) + say(Of) +
                     std::to_string(PointsStoodOn(fit)) + say(Worst) +
                     fixed(fit.WorstResidualSteps, 2) + say(StepUnit);
  // Worst serves twice: after the points it is followed by steps, here by whole hertz.
  if (const TMeasuredStood measured = MeasuredStoodOn(fit); measured.Count > 0)
    text += say(MeasuredResonances) + std::to_string(measured.Count) + say(Worst) +
            fixed(measured.WorstHz, 0) + say(Hz);
  // The summary has no full stop of its own, so one is put before the caution, which then ends
  // with the stop from AsSentence.
  if (fit.Caution != TCalibrationFit::TCaution::None)
    text += ". " + AsSentence(Text(fit.Caution, language));
  return text;
}

std::string OutsideSpanText(const TCalibrationFit& fit, std::string_view separator,
                            TLanguage language) {
  // From 10 MHz up two decimals, below it three: 14.2e6 gives "14.20" and 7e6 gives "7.000". The
  // choice is made before rounding, so 9999600 Hz prints as "10.000".
  const auto mhz = [&](double hz) {
    return Printed(hz / 1e6, std::chars_format::fixed, hz >= 10e6 ? 2 : 3, separator);
  };
  const auto say = [language](TPhrase phrase) { return std::string(Phrases[phrase].In(language)); };
  return say(OutsideSpan) + mhz(fit.LowestPointHz) + say(SpanDash) + mhz(fit.HighestPointHz) +
         " MHz";
}

// The length of ResidualSteps sets how many points there are: 12 residuals with one point marked
// give 11.
size_t PointsStoodOn(const TCalibrationFit& fit) {
  size_t count = 0;
  for (size_t i = 0; i < fit.ResidualSteps.size(); ++i)
    if (PointProblem(fit, i) == TPointProblem::None) ++count;
  return count;
}

std::span<const TBilingualText> CalibrationPhraseTexts() { return Phrases; }

}  // namespace zetl
