#include "calibration_json.h"

#include <QJsonArray>

namespace zetl::cli {

QString CalibrationProblem(TCalibrationFit::TProblem problem) {
  switch (problem) {
    case TCalibrationFit::TProblem::None:
      return {};
    case TCalibrationFit::TProblem::NoPoints:
      return QStringLiteral("no calibration points");
    case TCalibrationFit::TProblem::Contradicting:
      return QStringLiteral(
          "the points contradict each other: a higher byte must give a lower "
          "frequency");
    case TCalibrationFit::TProblem::Degenerate:
      return QStringLiteral("no real loop fits the points");
  }
  return {};
}

QString CalibrationNotUsedWarning(const TLoopController& loop) {
  if (!loop.Calibration().InUse || loop.CalibrationApplies()) return {};
  return "The calibration is switched on but not used, so the byte comes from the model: " +
         CalibrationProblem(loop.CalibrationFit().Problem) + ".";
}

QJsonObject CalibrationJson(const TLoopController& loop) {
  QJsonArray points;
  for (const TCalibrationPoint& point : loop.Calibration().Points)
    points.append(QJsonObject{{"frequency_hz", static_cast<qint64>(point.FrequencyHz)},
                              {"byte", point.Byte}});
  const TCalibrationFit fit = loop.CalibrationFit();
  const auto figure = [&](double value) { return fit.Usable() ? QJsonValue(value) : QJsonValue(); };
  QJsonObject json{{"in_use", loop.CalibrationApplies()},
                   {"points", points},
                   {"inductance_h", figure(fit.InductanceH)},
                   {"fixed_capacitance_f", figure(fit.FixedCapacitanceF)},
                   {"rms_error_hz", figure(fit.RmsErrorHz)}};
  if (!fit.Usable()) json.insert("problem", CalibrationProblem(fit.Problem));
  return json;
}

}  // namespace zetl::cli
