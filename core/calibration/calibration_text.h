// The calibration as the operator reads it: why the points give no line, and the line's
// figures, in Czech for the window and in English for the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "bilingual_text.h"
#include "calibration.h"

namespace zetl {

// Why the points give no line (Czech in UTF-8, a sentence); empty for None.
std::string_view CzechText(TCalibrationFit::TProblem problem);
// The same in English, a clause without a full stop.
std::string_view EnglishText(TCalibrationFit::TProblem problem);

// What is wrong with one point, a few words: Czech in UTF-8, and English; empty for None.
std::string_view CzechText(TCalibrationFit::TPointProblem problem);
std::string_view EnglishText(TCalibrationFit::TPointProblem problem);
// The problem of the point at that index of the points the fit was given; None when it has none.
TCalibrationFit::TPointProblem PointProblem(const TCalibrationFit& fit, size_t point);

// For the command line: "steps (nominal -> fitted): 4 -> 4.91 pF, 8 -> 8.70 pF, ...".
std::string EnglishStepsSummary(const TCalibrationFit& fit);

// For the command line: "inductance 5.4321e-06 H, fixed capacitance 12.34 pF, rms error 1234 Hz".
std::string EnglishFitSummary(const TCalibrationFit& fit);

// The window's texts in its language: "Kroky (jmenovitě → proloženo, pF): 4 → 4,9; 8 → 8,7; …"
// and "L = 5,4321 µH, pevná kapacita = 12,3 pF, chyba (RMS) = 1,23 kHz", and in English the same
// with English words ("Steps (nominal -> fitted, pF): 4 -> 4.9; …", "L = 5.4321 µH, fixed
// capacitance = 12.3 pF, error (RMS) = 1.23 kHz"). A problem of the fit is a sentence in either
// language.
std::string Text(TCalibrationFit::TProblem problem, TLanguage language);
std::string_view Text(TCalibrationFit::TPointProblem problem, TLanguage language);
std::string StepsSummary(const TCalibrationFit& fit, std::string_view decimalSeparator,
                         TLanguage language);
std::string FitSummary(const TCalibrationFit& fit, std::string_view decimalSeparator,
                       TLanguage language);

// The words of the summaries in both languages.
std::span<const TBilingualText> CalibrationPhraseTexts();

}  // namespace zetl
