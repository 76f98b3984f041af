// The calibration as the command line prints it: a JSON object, and English text.
#pragma once

#include <QJsonObject>
#include <QString>

#include "loop_controller.h"

namespace zetl::cli {

// in_use, points (each with its problem, in English, when it has one), inductance_h,
// fixed_capacitance_f, steps_pf (the eight steps, 4 pF step first), rms_error_hz (null when the
// points give no fit), and problem, why not, in English.
QJsonObject CalibrationJson(const TLoopController& loop);

// The warning each command that calculates prints while the calibration is switched on but
// cannot be used, so that the model's byte goes out; empty otherwise.
QString CalibrationNotUsedWarning(const TLoopController& loop);

}  // namespace zetl::cli
