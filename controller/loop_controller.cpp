/*
 * Turns user and driver commands into changes of one parameter set and bytes on one held serial
 * port, reporting failures as result values. Load comes first, since it supplies the path that
 * settings reads and saves use. A calculation works on the current parameters and, once accepted,
 * is copied to Accepted_. Sending goes through SendOnPort, and each port step or send then ends in
 * Announce, which records a byte that left and tells the listeners the outcome either way.
 */
#include "loop_controller.h"

#include <algorithm>
#include <utility>

#include "Serial.h"
#include "errors.h"
#include "ini_file.h"
#include "ini_profile.h"
#include "number_text.h"
#include "tuning.h"

namespace zetl {

namespace {

// A settings-file error is recognised by its dynamic type and also passes on its file fault. Other
// exceptions leave FileFault at its default.
TCommandResult Failure(const std::exception& error) {
  TCommandResult result{TCommandStatus::Failed, ErrorOf(error)};
  if (const auto* refused = dynamic_cast<const EIniFileException*>(&error))
    result.FileFault = refused->Fault();
  return result;
}

}  // namespace

// Defined here, not in the header, because the header only declares TSerial and unique_ptr needs
// the complete type to destroy it.
TLoopController::TLoopController() = default;
TLoopController::~TLoopController() = default;

TStartupFill TLoopController::Load(const TIniProfile& settings, std::string settingsPath) {
  SettingsPath_ = std::move(settingsPath);
  SetCalibration(LoadCalibration(settings));
  return FillParameters(settings, Parameters_, PortDevices_);
}

TLoopController::TLoaded TLoopController::Load(std::string settingsPath) {
  // The file is read before the path is moved into the other overload, which keeps it for later
  // saves.
  const TIniSnapshot snapshot = ReadIniSnapshot(settingsPath);
  return {Load(snapshot.Profile, std::move(settingsPath)), snapshot.Status};
}

TLoopController::TLoaded TLoopController::Load() { return Load(SettingsFilePath()); }

// Entries are taken in stages with no rollback: units first, then the three numbers together or
// not at all, then the port. With port "7" and baud rate "abc", PortNumber is already 7 in memory
// when the apply ends, and nothing is saved.
TApplyResult TLoopController::Apply(const TApplyEntries& entries) {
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
    // Any other index keeps the material as it was, while the three numbers above are still taken.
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
  } catch (const Exception& error) {
    result.Result = Failure(error);
    return result;
  }
  // This save also runs when the numbers were refused, so Result can be Done while
  // ParametersRejected is true. The file then gets the earlier numbers with the newly chosen
  // units.
  result.Result = WriteSettings([&p](TIniProfile& file) { SaveSettings(file, p); });
  return result;
}

// Fills written, when given, only after the update succeeded; on failure the caller's object stays
// untouched.
TCommandResult TLoopController::WriteSettings(const std::function<void(TIniProfile&)>& write,
                                              TMemoryIniFile* written) {
  try {
    TMemoryIniFile file = UpdateIniFile(SettingsPath_, write);
    if (written) *written = std::move(file);
  } catch (const Exception& error) {
    return Failure(error);
  }
  return {};
}

TFollowSettings TLoopController::FollowSettings() const {
  return LoadFollowSettings(ReadIniSnapshot(SettingsPath_).Profile);
}

TSearchSettings TLoopController::SearchSettings() const { return CheckedSearchSettings().Settings; }

TCheckedSearchSettings TLoopController::CheckedSearchSettings() const {
  return CheckSearchSettings(ReadIniSnapshot(SettingsPath_).Profile);
}

TStoredLanguage TLoopController::StoredLanguage() const {
  return LoadLanguage(ReadIniSnapshot(SettingsPath_).Profile);
}

TCommandResult TLoopController::SaveFollowing(const TFollowSettings& settings,
                                              std::initializer_list<TFollowKey> keys) {
  return WriteSettings([&](TIniProfile& file) { SaveFollowKeys(file, settings, keys); });
}

TCommandResult TLoopController::SaveLanguage(TLanguage language) {
  // The zetl:: prefix is needed because the member function of the same name hides the free one.
  return WriteSettings([language](TIniProfile& file) { zetl::SaveLanguage(file, language); });
}

TCommandResult TLoopController::Calculate(std::string_view entry, int32_t frequencyUnitIndex) {
  return CalculateAccepted(
      [&](TAntennaParameters& p) { return zetl::Calculate(p, entry, frequencyUnitIndex); });
}

TCommandResult TLoopController::CalculateHz(int64_t hz) {
  return CalculateAccepted([hz](TAntennaParameters& p) { return zetl::CalculateHz(p, hz); });
}

// Accepted_ changes only on Done, so after a refused entry it still holds the last accepted
// calculation.
TCommandResult TLoopController::CalculateAccepted(const TCalculation& calculate) {
  TCommandResult result = CalculateOn(Parameters_, calculate);
  if (result.Done()) Accepted_ = Parameters_;
  return result;
}

// Changes p alone and no member, so it can run on a copy of the parameter set as well as on the
// controller's own.
TCommandResult TLoopController::CalculateOn(TAntennaParameters& p,
                                            const TCalculation& calculate) const {
  try {
    switch (calculate(p)) {
      case TCalculationOutcome::Accepted:
        break;
      case TCalculationOutcome::EntryRejected:
        return {TCommandStatus::EntryRejected, {}};
      case TCalculationOutcome::OutOfRange:
        return {TCommandStatus::OutOfRange, {}};
    }
  } catch (const Exception& error) {
    return Failure(error);
  }
  // The model's byte is replaced by the best knowledge available: the calibration first, then a
  // found peak covering the frequency. With neither, the model's byte stands. This must follow
  // calculate, which sets the frequency used here.
  if (CalibrationApplies()) {
    p.ControlByte = CalibratedByte(CalibrationFit(), p.Frequency).Byte;
  } else if (const auto found = FoundAt(p.Frequency, p.Inductance)) {
    // The peak's byte, or its neighbour where hz lies nearer that one's resonance.
    try {
      p.ControlByte = TuningReadout(ReadoutInputFor(p, DefaultTransmitterPowerW))
                          .NearestByte.value_or(found->Byte);
    } catch (const Exception& error) {
      return Failure(error);
    }
  }
  return {};
}

// A plan that is not Done returns the current byte as not sent, with no announcement and the port
// untouched. Otherwise the plan's whole parameter set replaces the current one, port settings
// included, so a change made after the plan was worked out would be lost.
TLineByte TLoopController::TuneTo(const TBankByte& planned) {
  if (!planned.Done() || !planned.Calculated)
    return {Parameters_.ControlByte, TByteSource::Retune, false, planned.Result,
            planned.FrequencyHz};
  Parameters_ = *planned.Calculated;
  Accepted_ = Parameters_;
  return PortStep(TByteSource::Retune, planned.FrequencyHz);
}

TCommandResult TLoopController::OpenPort() {
  const auto& p = Parameters_;
  // The old port must close before the new one opens: make_unique would otherwise open the same
  // device while it is still held. If opening fails, no port is held.
  Port_.reset();
  try {
    Port_ = std::make_unique<TSerial>(p.PortNumber, p.BaudRate, DevicePath());
  } catch (const TSerialException& error) {
    TCommandResult result{TCommandStatus::PortUnavailable, {}, error.Cause};
    result.PortNumber = p.PortNumber;
    return result;
  }
  return {};
}

// A held port is kept even if the configured number has changed since; only OpenPort moves to the
// new one.
TCommandResult TLoopController::HoldPort() { return Port_ ? TCommandResult{} : OpenPort(); }

TCommandResult TLoopController::ReopenPort() { return PortStep(TByteSource::Calculate).Result; }

// With automatic sending off, the result is Done but Sent is false, so callers must look at Sent
// to know whether the byte left. A port that fails to open is announced too.
TLineByte TLoopController::PortStep(TByteSource source, std::optional<int64_t> hz) {
  TCommandResult result = OpenPort();
  const bool sending = result.Done() && Parameters_.AutoSend == 1;
  if (sending) result = SendOnPort();
  return Announce(source, result, sending && result.Done(), hz);
}

TCommandResult TLoopController::SendControlByte() { return Send(TByteSource::Resend); }

// The byte is clamped first, so 300 becomes 255 and -5 becomes 0, and it stays the current byte
// even if the send fails.
TCommandResult TLoopController::PutOnLine(int32_t byte, TByteSource source) {
  SetControlByte(byte);
  return Send(source);
}

TCommandResult TLoopController::Send(TByteSource source) {
  const TCommandResult result = SendOnPort();
  Announce(source, result, result.Done());
  return result;
}

TCommandResult TLoopController::SendOnPort() {
  const int32_t port = Parameters_.PortNumber;
  TCommandResult result;
  if (!Port_) {
    result = {TCommandStatus::NoPortHeld, {}};
  } else {
    const TSendResult sent = Port_->SendByte(ControlByteOnLine(Parameters_.ControlByte));
    // A time-out returns without a port number, as its message names no port.
    if (sent.Outcome == TSendResult::TimedOut) return {TCommandStatus::NotSent, {}};
    if (sent.Outcome == TSendResult::Failed) result = {TCommandStatus::SendFailed, {}, sent.Cause};
  }
  result.PortNumber = port;
  return result;
}

void TLoopController::SetControlByte(int32_t controlByte) {
  Parameters_.ControlByte = std::clamp(controlByte, 0, 255);
}

void TLoopController::Release() { Port_.reset(); }

std::string TLoopController::DevicePath() const {
  return DevicePathForPort(PortDevices_, Parameters_.PortNumber);
}

// Ids only count up, so a stale one cannot end a later registration. The returned object points
// back to this controller, which must outlive it.
TLineByteListening TLoopController::ListenToLine(TLineByteListener listener) {
  const int32_t id = NextListenerId_++;
  Listeners_.emplace_back(id, std::move(listener));
  return {*this, id};
}

void TLoopController::StopListening(int32_t id) {
  std::erase_if(Listeners_, [id](const auto& entry) { return entry.first == id; });
}

TLineByte TLoopController::Announce(TByteSource source, const TCommandResult& result, bool sent,
                                    std::optional<int64_t> hz) {
  // The event is fixed before any listener runs, so they all get the same byte even if one of them
  // changes the parameters.
  const TLineByte event{Parameters_.ControlByte, source, sent, result, hz};
  // Set before the listeners are called, so they already see the new value. A failed send keeps
  // the previous byte.
  if (sent) SentByte_ = event.Byte;
  // A listener may stop another from listening: each is looked up afresh.
  std::vector<int32_t> ids;
  // A listener added during the announcement is not in this list and first hears the next one.
  for (const auto& [id, listener] : Listeners_) ids.push_back(id);
  for (const int32_t id : ids) {
    const auto entry = std::find_if(Listeners_.begin(), Listeners_.end(),
                                    [id](const auto& e) { return e.first == id; });
    if (entry != Listeners_.end()) {
      // The copy also matters when a listener registers another: the vector may then reallocate
      // and move the function that is running.
      const TLineByteListener listener = entry->second;  // it may go while it runs
      listener(event);
    }
  }
  return event;
}

// The source loses its controller pointer, so its destructor does not end the registration that
// moved here.
TLineByteListening::TLineByteListening(TLineByteListening&& other) noexcept
    : Loop_(std::exchange(other.Loop_, nullptr)), Id_(other.Id_) {}

TLineByteListening& TLineByteListening::operator=(TLineByteListening&& other) noexcept {
  if (this != &other) {
    // The registration held so far ends first; otherwise its listener would stay in the list with
    // nothing left to remove it.
    if (Loop_) Loop_->StopListening(Id_);
    Loop_ = std::exchange(other.Loop_, nullptr);
    Id_ = other.Id_;
  }
  return *this;
}

TLineByteListening::~TLineByteListening() {
  // The pointer is null after a move or default construction, and then there is nothing to end.
  if (Loop_) Loop_->StopListening(Id_);
}

}  // namespace zetl
