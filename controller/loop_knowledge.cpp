// The loop controller's knowledge of where each byte resonates: the calibration, the search's
// clear peaks, or the model, whichever is the best at a frequency.
#include <cmath>

#include "errors.h"
#include "loop_controller.h"
#include "tuning.h"

namespace zetl {

// Peaks count only while no calibration applies, which keeps the ranking of calibration, peak,
// model in one place. The caller passes the inductance, as it may come from the current parameters
// or from the accepted calculation.
std::optional<TFoundResonance> TLoopController::FoundAt(double hz, double inductanceH) const {
  if (CalibrationApplies()) return std::nullopt;
  return FoundResonanceAt(Calibration_.Found, inductanceH, hz);
}

TBankKnowledge TLoopController::KnowledgeAt(double hz) const {
  if (CalibrationApplies()) return TBankKnowledge::Calibration;
  double inductanceH = 0;
  try {
    inductanceH = LoopInductance(Parameters_);
  } catch (const Exception&) {
    return TBankKnowledge::Model;  // no loop to move: the model says what it can
  }
  return FoundAt(hz, inductanceH) ? TBankKnowledge::Found : TBankKnowledge::Model;
}

// Judged at the accepted calculation, not at the current parameters, because Readout works from
// the accepted one too.
TBankKnowledge TLoopController::ReadoutKnowledge() const {
  if (!Accepted_) return TBankKnowledge::Model;
  if (CalibrationApplies()) return TBankKnowledge::Calibration;
  return FoundAt(Accepted_->Frequency, Accepted_->Inductance) ? TBankKnowledge::Found
                                                              : TBankKnowledge::Model;
}

TReadoutInput TLoopController::ReadoutInputFor(const TAntennaParameters& accepted,
                                               double powerW) const {
  TReadoutInput input = ReadoutInputOf(accepted, powerW);
  if (CalibrationApplies()) {
    // The fit's three values go in as a set, while a found peak below corrects the fixed
    // capacitance alone.
    const TCalibrationFit& fit = CalibrationFit();
    input.InductanceH = fit.InductanceH;
    input.FixedCapacitanceF = fit.FixedCapacitanceF;
    input.StepsF = fit.StepsF;
  } else if (const auto found = FoundAt(input.FrequencyHz, input.InductanceH)) {
    input.FixedCapacitanceF = FoundFixedCapacitanceF(*found, input.InductanceH);
  }
  return input;
}

std::function<std::optional<double>(int32_t)> TLoopController::ResonancesAt(double hz) const {
  // The fit is copied into the function: CalibrationFit returns a reference to a cache that
  // SetCalibration may reset while a search still holds the function.
  if (CalibrationApplies())
    return [fit = CalibrationFit()](int32_t byte) { return CalibratedResonanceHz(fit, byte); };
  const double inductance = LoopInductance(Parameters_);
  // The peak is picked once, for hz; the fixed capacitance drawn from it then serves whatever byte
  // is asked for.
  const auto found = FoundAt(hz, inductance);
  const double fixed = found ? FoundFixedCapacitanceF(*found, inductance)
                             : Parameters_.ParasiticCapacitance * Parameters_.CapacitanceUnitFactor;
  return [inductance, fixed](int32_t byte) { return BankResonanceHz(inductance, fixed, byte); };
}

TCommandResult TLoopController::StoreFoundResonance(TFoundResonance found) {
  // The qualifier reaches the free function, which this method's name hides. A new peak leaves the
  // points and measurements alone, so the cached fit survives the reload.
  return WriteCalibration([&](TIniProfile& file) { zetl::StoreFoundResonance(file, found); });
}

}  // namespace zetl
