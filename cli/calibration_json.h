// The calibration as the command line prints it: a JSON object, and English text.
#pragma once

#include <QJsonObject>
#include <QString>

#include "loop_controller.h"

namespace zetl::cli {

// in_use, points (each with its residual in steps, and its problem, in English, when it has
// one), inductance_h, fixed_capacitance_f, steps_pf (the eight steps, 4 pF step first),
// rms_error_hz, exact_points, points_fitted and worst_residual_steps (null when the points give
// no fit), caution, why the fit is the model's loop, and problem, why not, in English; found, the
// search's peaks; measured, each measured resonance's byte, frequency_hz, uncertainty_hz and
// residual_hz (the measured frequency less the fit's resonance; null without a usable fit), and
// its problem when it has one.
QJsonObject CalibrationJson(const TLoopController& loop);

// The warning each command that calculates prints while the calibration is switched on but
// cannot be used, so that the model's byte goes out; empty otherwise.
QString CalibrationNotUsedWarning(const TLoopController& loop);

// The note each command that calculates prints when the calibrated byte for hz differs from the
// model's beyond the frequencies the points span; empty otherwise.
QString OutsideSpanNote(const TLoopController& loop, int64_t hz);

}  // namespace zetl::cli
