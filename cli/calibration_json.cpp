/*
 * Turns the loop controller's calibration into the JSON object and the warning sentences that
 * commands print. All three functions read the controller through a const reference and change
 * nothing. The two text functions return an empty string when there is nothing to say, so a caller
 * can test for that. The JSON builder takes the fit once and walks the stored points and the
 * measured resonances beside it, pairing each entry with its residual and problem by position.
 */
#include "calibration_json.h"

#include <QJsonArray>
#include <cmath>

#include "calibration_text.h"

namespace zetl::cli {

QString CalibrationNotUsedWarning(const TLoopController& loop) {
  // InUse is the stored switch and CalibrationApplies tells whether it takes effect; only
  // on-without-effect deserves a warning, so a calibration that is switched off stays silent.
  if (!loop.Calibration().InUse || loop.CalibrationApplies()) return {};
  return "The calibration is switched on but not used, so the step comes from the model: " +
         QString::fromUtf8(Text(loop.CalibrationFit().Problem, TLanguage::English)) + ".";
}

QString OutsideSpanNote(const TLoopController& loop, int64_t hz) {
  if (!loop.CalibrationApplies()) return {};
  const TCalibrationFit& fit = loop.CalibrationFit();
  const std::optional<TExtrapolatedByte> bytes = ExtrapolatedByte(fit, static_cast<double>(hz));
  if (!bytes) return {};
  return QString::fromStdString(OutsideSpanText(fit, ".", TLanguage::English)) +
         QStringLiteral(": the calibrated step %1 differs from the model's %2.")
             .arg(bytes->Calibrated)
             .arg(bytes->Model);
}

QJsonObject CalibrationJson(const TLoopController& loop) {
  const TCalibrationFit fit = loop.CalibrationFit();
  QJsonArray points;
  size_t index = 0;
  for (const TCalibrationPoint& point : loop.Calibration().Points) {
    QJsonObject json{{"frequency_hz", static_cast<qint64>(point.FrequencyHz)},
                     {"byte", point.Byte}};
    // The list of residuals may be shorter than the list of points, so a point without one simply
    // lacks the key. This lookup must stay ahead of the PointProblem call, which advances the
    // index.
    if (index < fit.ResidualSteps.size()) json.insert("residual_steps", fit.ResidualSteps[index]);
    if (const auto problem = PointProblem(fit, index++);
        problem != TCalibrationFit::TPointProblem::None)
      json.insert("problem", QString::fromUtf8(Text(problem, TLanguage::English)));
    points.append(json);
  }
  QJsonArray steps;
  // Farads become picofarads: a step of 4e-12 is written as 4.
  for (const double step : FittedSteps(fit)) steps.append(step * 1e12);
  // The numbers of an unusable fit mean nothing, so the keys stay present with null in place of a
  // misleading value.
  const auto figure = [&](double value) { return fit.Usable() ? QJsonValue(value) : QJsonValue(); };
  QJsonObject json{
      {"in_use", loop.CalibrationApplies()},
      {"points", points},
      {"inductance_h", figure(fit.InductanceH)},
      {"fixed_capacitance_f", figure(fit.FixedCapacitanceF)},
      {"steps_pf", fit.Usable() ? QJsonValue(steps) : QJsonValue()},
      {"rms_error_hz", figure(fit.RmsErrorHz)},
      {"exact_points", fit.Usable() ? QJsonValue(fit.ExactPoints) : QJsonValue()},
      {"points_fitted",
       fit.Usable() ? QJsonValue(static_cast<qint64>(PointsStoodOn(fit))) : QJsonValue()},
      {"worst_residual_steps", figure(fit.WorstResidualSteps)}};
  QJsonArray found;
  for (const TFoundResonance& peak : loop.Calibration().Found)
    found.append(
        QJsonObject{{"frequency_hz", static_cast<qint64>(peak.FrequencyHz)}, {"byte", peak.Byte}});
  json.insert("found", found);
  QJsonArray measured;
  index = 0;
  for (const TMeasuredResonance& resonance : loop.MeasuredResonances()) {
    // Besides a usable fit this needs an entry at this position and a finite value, since JSON has
    // no way to write NaN or infinity.
    const bool fitted = fit.Usable() && index < fit.MeasuredResidualHz.size() &&
                        std::isfinite(fit.MeasuredResidualHz[index]);
    QJsonObject entry{
        {"byte", resonance.Byte},
        {"frequency_hz", resonance.FrequencyHz},
        {"uncertainty_hz", resonance.UncertaintyHz},
        {"residual_hz", fitted ? QJsonValue(fit.MeasuredResidualHz[index]) : QJsonValue()}};
    if (const auto problem = MeasuredProblem(fit, index++);
        problem != TCalibrationFit::TPointProblem::None)
      entry.insert("problem", QString::fromUtf8(Text(problem, TLanguage::English)));
    measured.append(entry);
  }
  json.insert("measured", measured);
  // Caution needs a usable fit and the top-level problem an unusable one, so the two keys exclude
  // each other.
  if (fit.Usable() && fit.Caution != TCalibrationFit::TCaution::None)
    json.insert("caution", QString::fromUtf8(Text(fit.Caution, TLanguage::English)));
  if (!fit.Usable())
    json.insert("problem", QString::fromUtf8(Text(fit.Problem, TLanguage::English)));
  return json;
}

}  // namespace zetl::cli
