// The calibration as the operator reads it: why the points give no line, and the line's
// figures, in the window's language, and the command line's listing of the fit.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bilingual_text.h"
#include "calibration.h"

namespace zetl {

// Why the points give no line, a clause without a full stop ("no calibration points"); empty
// for None.
std::string_view Text(TCalibrationFit::TProblem problem, TLanguage language);
// Why the fit is the model's loop, a clause; empty for None.
std::string_view Text(TCalibrationFit::TCaution caution, TLanguage language);
// What is wrong with one point, a few words; empty for None.
std::string_view Text(TCalibrationFit::TPointProblem problem, TLanguage language);
// The problem of the point at that index of the points the fit was given; None when it has none.
TCalibrationFit::TPointProblem PointProblem(const TCalibrationFit& fit, size_t point);
// The same for the measured resonance at that index.
TCalibrationFit::TPointProblem MeasuredProblem(const TCalibrationFit& fit, size_t measured);

// How many points a fit stands on: those not left out.
size_t PointsStoodOn(const TCalibrationFit& fit);
// A point's residual in steps, signed, two decimals: "+0.31".
std::string ResidualText(double residualSteps, std::string_view decimalSeparator);

// The window's summaries in its language: "Kroky (jmenovitě → proloženo, pF): 4 → 4,9; 8 → 8,7;
// …" and "L = 5,4321 µH, pevná kapacita = 12,3 pF, přesné body: 11 z 12, nejhorší 0,62 kroku",
// and in English the same with English words ("Steps (nominal -> fitted, pF): 4 -> 4.9; …",
// "L = 5.4321 µH, fixed capacitance = 12.3 pF, points exact: 11 of 12, worst 0.62 steps"); a
// fit that stands as the model says why after it. Where measured resonances stand in the fit,
// ", změřené rezonance: 10, nejhorší 120 Hz" follows the points.
std::string StepsSummary(const TCalibrationFit& fit, std::string_view decimalSeparator,
                         TLanguage language);
std::string FitSummary(const TCalibrationFit& fit, std::string_view decimalSeparator,
                       TLanguage language);

// Where the fit's byte is an extrapolation: "outside the measured span 7.000-7.200 MHz".
std::string OutsideSpanText(const TCalibrationFit& fit, std::string_view decimalSeparator,
                            TLanguage language);

// The fit as the command line lists it for a script, in SI units with more digits:
// "inductance 5.4321e-06 H, fixed capacitance 12.34 pF, points reproduced exactly 11 of 12,
// worst residual 0.62 steps" (and ", measured resonances 10, worst residual 120 Hz" where the
// fit stands on any) and "steps (nominal -> fitted): 4 -> 4.91 pF, 8 -> 8.70 pF, ...",
// and why the fit is the model's loop where it is.
std::vector<std::string> FitListing(const TCalibrationFit& fit);

// The words of the summaries in both languages.
std::span<const TBilingualText> CalibrationPhraseTexts();

}  // namespace zetl
