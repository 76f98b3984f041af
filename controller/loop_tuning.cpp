// The loop controller's tuning beyond the calculation: trimming, the readout, the forecast
// for a followed frequency, and the calibration points.
#include <cmath>
#include <utility>

#include "errors.h"
#include "ini_file.h"
#include "loop_controller.h"
#include "tuning.h"

namespace zetl {

TCommandResult TLoopController::Trim(int32_t steps) {
  // The sum is handed on as it is: byte 120 with steps -3 asks PutOnLine for 117.
  return PutOnLine(Parameters_.ControlByte + steps, TByteSource::Trim);
}

TCommandResult TLoopController::TuneToNearest(double powerW) {
  std::optional<TTuningReadout> readout;
  try {
    readout = Readout(powerW);
  } catch (const Exception& error) {
    // A calculation fault becomes a result here, so callers need no handler, and nothing is put on
    // the line.
    return {TCommandStatus::Failed, ErrorOf(error)};
  }
  if (!readout) return {TCommandStatus::NoCalculation, {}};
  if (!readout->NearestByte) return {TCommandStatus::OutOfBankRange, {}};
  return PutOnLine(*readout->NearestByte, TByteSource::Nearest);
}

std::optional<TTuningReadout> TLoopController::Readout(double powerW) const {
  if (!Accepted_) return std::nullopt;
  TReadoutInput input = ReadoutInputFor(*Accepted_, powerW);
  // The rest of the input describes the accepted calculation, but the byte is the present one,
  // which may have been trimmed since.
  input.ControlByte = Parameters_.ControlByte;
  return TuningReadout(input);
}

std::optional<int64_t> TLoopController::CalculatedHz() const {
  if (!Accepted_) return std::nullopt;
  // The cast drops a fraction rather than rounding: 7100000.9 would give 7100000.
  return static_cast<int64_t>(Accepted_->Frequency);
}

TBankByte TLoopController::ByteFor(int64_t hz) const {
  // The calculation works on a copy, so asking for a forecast leaves the controller's own
  // parameters as they are.
  TAntennaParameters p = Parameters_;
  TBankByte bank{hz,
                 CalculateOn(p, [hz](TAntennaParameters& q) { return zetl::CalculateHz(q, hz); })};
  if (!bank.Done()) return bank;
  // Set before the range check, so a result of OutOfBankRange still carries the calculated byte.
  // Calculated is filled in only on success.
  bank.Byte = p.ControlByte;
  try {
    const bool inBankRange =
        CalibrationApplies()
            ? CalibratedByte(CalibrationFit(), p.Frequency).InBankRange
            : TuningReadout(ReadoutInputFor(p, DefaultTransmitterPowerW)).InBankRange;
    if (!inBankRange) {
      bank.Result = {TCommandStatus::OutOfBankRange, {}};
      return bank;
    }
  } catch (const Exception& error) {
    bank.Result = {TCommandStatus::Failed, ErrorOf(error)};
    return bank;
  }
  bank.Calculated = p;
  return bank;
}

const TCalibrationFit& TLoopController::CalibrationFit() const {
  double modelInductance = std::nan("");  // one byte alone then gives no usable line
  try {
    modelInductance = LoopInductance(Parameters_);
  } catch (const Exception&) {
  }
  // The same model, NaN included, keeps the fit: only Apply and Load change it.
  const double fixedCapacitanceF =
      Parameters_.ParasiticCapacitance * Parameters_.CapacitanceUnitFactor;
  const bool sameModel = (std::isnan(modelInductance) ? std::isnan(FitInductanceH_)
                                                      : modelInductance == FitInductanceH_) &&
                         fixedCapacitanceF == FitFixedCapacitanceF_;
  if (!Fit_ || !sameModel) {
    Fit_ = FitCalibration(Calibration_.Points, TBankPrior{modelInductance, fixedCapacitanceF},
                          Calibration_.Measured);
    FitInductanceH_ = modelInductance;
    FitFixedCapacitanceF_ = fixedCapacitanceF;
  }
  return *Fit_;
}

void TLoopController::SetCalibration(TCalibrationSettings calibration) {
  // The fit stands on the points and measurements alone: a reload or a switch that leaves them
  // as they were keeps it (found peaks aside), as a fit of many points takes long.
  if (calibration.Points != Calibration_.Points || calibration.Measured != Calibration_.Measured)
    Fit_.reset();
  Calibration_ = std::move(calibration);
}

bool TLoopController::CalibrationApplies() const {
  // With calibration switched off the first test decides, and no fit is made.
  return Calibration_.InUse && CalibrationFit().Usable();
}

void TLoopController::ReloadCalibration() {
  const TIniSnapshot snapshot = ReadIniSnapshot(SettingsPath_);
  // A missing file counts as an answer and replaces the calibration too. After any other failure
  // to read, the calibration in memory stays.
  if (snapshot.Status == FileRead::Done || snapshot.Status == FileRead::Missing)
    SetCalibration(LoadCalibration(snapshot.Profile));
}

// The points are read back from the file as the write left it, with whatever another
// writer stored meanwhile.
TCommandResult TLoopController::WriteCalibration(const std::function<void(TIniProfile&)>& write) {
  TMemoryIniFile written;
  TCommandResult result = WriteSettings(write, &written);
  // A failed write leaves the calibration and its fit in memory untouched.
  if (result.Done()) SetCalibration(LoadCalibration(written));
  return result;
}

TCommandResult TLoopController::StoreCalibrationPoint(TCalibrationPoint point) {
  // The zetl:: prefix is needed: without it the name would find this member function instead of
  // the free one that edits the file.
  return WriteCalibration([&](TIniProfile& file) { zetl::StoreCalibrationPoint(file, point); });
}

TCommandResult TLoopController::RemoveCalibrationPoint(int64_t frequencyHz) {
  return WriteCalibration(
      [&](TIniProfile& file) { zetl::RemoveCalibrationPoint(file, frequencyHz); });
}

TCommandResult TLoopController::StoreMeasuredResonance(const TMeasuredResonance& measured) {
  return WriteCalibration([&](TIniProfile& file) { zetl::StoreMeasuredResonance(file, measured); });
}

TCommandResult TLoopController::RemoveMeasuredResonance(int32_t byte) {
  return WriteCalibration([&](TIniProfile& file) { zetl::RemoveMeasuredResonance(file, byte); });
}

TCommandResult TLoopController::UseCalibration(bool inUse) {
  return WriteCalibration([&](TIniProfile& file) { SetCalibrationInUse(file, inUse); });
}

}  // namespace zetl
