#include "loop_controller.h"

#include <algorithm>

#include "Serial.h"
#include "errors.h"
#include "frequency_text.h"
#include "ini_file.h"
#include "ini_profile.h"
#include "number_text.h"
#include "tuning.h"

namespace zetl {

namespace {

TCommandResult Failure(TCommandStatus status, const std::exception& error) {
  TCommandResult result{status, error.what(), {}};
  if (const auto* refused = dynamic_cast<const EIniFileException*>(&error))
    result.FileFault = refused->Fault();
  return result;
}

}  // namespace

TLoopController::TLoopController() = default;
TLoopController::~TLoopController() = default;

TStartupFill TLoopController::Load(const TIniProfile& settings) {
  Calibration_ = LoadCalibration(settings);
  return FillParameters(settings, Parameters_, PortDevices_);
}

TStartupFill TLoopController::Load(const std::string& settingsPath) {
  return Load(ReadIniSnapshot(settingsPath).Profile);
}

TApplyResult TLoopController::Apply(const TApplyEntries& entries, const std::string& settingsPath) {
  auto& p = Parameters_;
  TApplyResult result;
  const bool numbersValid = IsIntegerText(entries.LoopDiameter) &&
                            IsIntegerText(entries.WireDiameter) &&
                            IsIntegerText(entries.BaseCapacitance);

  SelectLengthUnit(entries.LoopUnitIndex, p.LoopDiameterUnit, p.LoopUnitFactor);
  SelectLengthUnit(entries.WireUnitIndex, p.WireDiameterUnit, p.WireUnitFactor);
  SelectCapacitanceUnit(entries.CapacitanceUnitIndex, p.ParasiticCapacitanceUnit,
                        p.CapacitanceUnitFactor);

  if (numbersValid) {
    p.LoopDiameter = StrToInt(entries.LoopDiameter);
    p.WireDiameter = StrToInt(entries.WireDiameter);
    p.ParasiticCapacitance = StrToInt(entries.BaseCapacitance);
    if (entries.MaterialIndex == 0 || entries.MaterialIndex == 1) {
      SelectMaterial(p, entries.MaterialIndex);
      p.Material = entries.MaterialIndex;
    }
  } else {
    result.ParametersRejected = true;
  }

  try {
    p.PortNumber = StrToInt(entries.PortNumber);  // a bad number ends the apply here
    p.BaudRate = StrToInt(entries.BaudRate);
    p.AutoSend = entries.AutoSend ? 1 : 0;
    SaveSettings(settingsPath, p);
  } catch (const Exception& error) {
    result.Result = Failure(TCommandStatus::Failed, error);
  }
  return result;
}

TCommandResult TLoopController::Calculate(std::string_view entry, int32_t frequencyUnitIndex) {
  TCommandResult result = CalculateOn(Parameters_, entry, frequencyUnitIndex);
  if (result.Done()) Accepted_ = Parameters_;
  return result;
}

TCommandResult TLoopController::CalculateHz(int64_t hz) {
  const TFrequencyEntry entry = EntryForFrequency(hz);
  // No entry holds it: it lies beyond any 32-bit limit.
  if (!entry.Fits) return {TCommandStatus::OutOfRange, {}};
  return Calculate(entry.Text, entry.UnitIndex);
}

TCommandResult TLoopController::CalculateOn(TAntennaParameters& p, std::string_view entry,
                                            int32_t frequencyUnitIndex) const {
  try {
    switch (zetl::Calculate(p, entry, frequencyUnitIndex)) {
      case TCalculationOutcome::Accepted:
        break;
      case TCalculationOutcome::EntryRejected:
        return {TCommandStatus::EntryRejected, {}};
      case TCalculationOutcome::OutOfRange:
        return {TCommandStatus::OutOfRange, {}};
    }
  } catch (const Exception& error) {
    return Failure(TCommandStatus::Failed, error);
  }
  if (CalibrationApplies()) p.ControlByte = CalibratedByte(CalibrationFit(), p.Frequency).Byte;
  return {};
}

TCommandResult TLoopController::OpenPort() {
  const auto& p = Parameters_;
  Port_.reset();
  try {
    Port_ = std::make_unique<TSerial>(p.PortNumber, p.BaudRate, DevicePath());
  } catch (const TSerialException& error) {
    return {TCommandStatus::PortUnavailable, error.what(), error.Cause};
  }
  return {};
}

TCommandResult TLoopController::ReopenPort() {
  if (TCommandResult opened = OpenPort(); !opened.Done()) return opened;
  if (Parameters_.AutoSend == 1) return SendControlByte();
  return {};
}

TCommandResult TLoopController::SendControlByte() {
  if (!Port_) return Failure(TCommandStatus::NoPortHeld, PortUnavailable(Parameters_.PortNumber));
  const TSendResult sent = Port_->SendByte(ControlByteOnLine(Parameters_.ControlByte));
  switch (sent.Outcome) {
    case TSendResult::Sent:
      return {};
    case TSendResult::TimedOut:
      return {TCommandStatus::NotSent, {}};
    case TSendResult::Failed:
      return {TCommandStatus::SendFailed,
              "Zápis na port " + PortName(Parameters_.PortNumber) + " selhal", sent.Cause};
  }
  return {};
}

void TLoopController::SetControlByte(int32_t controlByte) {
  Parameters_.ControlByte = std::clamp(controlByte, 0, 255);
}

void TLoopController::Release() { Port_.reset(); }

std::string TLoopController::DevicePath() const {
  return DevicePathForPort(PortDevices_, Parameters_.PortNumber);
}

}  // namespace zetl
