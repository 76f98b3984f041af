#include "calibration_json.h"

#include <QJsonArray>

#include "calibration_text.h"

namespace zetl::cli {

QString CalibrationNotUsedWarning(const TLoopController& loop) {
  if (!loop.Calibration().InUse || loop.CalibrationApplies()) return {};
  return "The calibration is switched on but not used, so the byte comes from the model: " +
         QString::fromUtf8(EnglishText(loop.CalibrationFit().Problem)) + ".";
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
  if (!fit.Usable()) json.insert("problem", QString::fromUtf8(EnglishText(fit.Problem)));
  return json;
}

}  // namespace zetl::cli
