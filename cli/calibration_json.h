// The calibration as the command line prints it: a JSON object, and English text.
#pragma once

#include <QJsonObject>
#include <QString>

#include "loop_controller.h"

namespace zetl::cli {

// in_use, points, inductance_h, fixed_capacitance_f, rms_error_hz (null when the points
// give no line), and problem, why not, in English.
QJsonObject CalibrationJson(const TLoopController& loop);

}  // namespace zetl::cli
