// The loop's command sequences without a window: the start-up fill, apply, calculate, the
// port step and sending the control byte. The window, the command line and the follower all
// run them through here; each operation reports what it came to as a value, and every byte
// put on the line is announced once to whoever listens (the bank, the readout, the follower).
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "antenna_parameters.h"
#include "bank_knowledge.h"
#include "calibration.h"
#include "calibration_settings.h"
#include "error_text.h"
#include "errors.h"
#include "follow_settings.h"
#include "ini_file.h"
#include "language_settings.h"
#include "port_fault.h"
#include "search_settings.h"
#include "settings.h"
#include "tuning.h"
#include "tuning_readout.h"

class TSerial;

namespace zetl {

class TIniProfile;

enum class TCommandStatus {
  Done,
  EntryRejected,    // the frequency entry is no decimal number
  OutOfRange,       // the frequency lies outside the limits
  Failed,           // an error with its message: a conversion, arithmetic or settings write
  PortUnavailable,  // the port could not be opened: "Port COMn není k dispozici"
  NoPortHeld,       // a send with no port held: "Port COMn není k dispozici"
  NotSent,          // the port is held, but the byte did not leave within the time-out
  SendFailed,       // the line refused the byte with an error, as when the device is gone
  OutOfBankRange,   // no byte of the bank tunes the loop to the frequency
  NoCalculation,    // the command needs an accepted calculation first
  Searching,        // a resonance search is running already
};

// What a command came to, as values its reader says in its own language
// (command_status_text.h).
struct TCommandResult {
  TCommandResult() = default;
  TCommandResult(TCommandStatus status, TError error,
                 std::optional<TPortCause> cause = std::nullopt, TFileFault fileFault = {})
      : Status(status), Error(std::move(error)), Cause(std::move(cause)), FileFault(fileFault) {}

  TCommandStatus Status = TCommandStatus::Done;
  // The error, for Failed: a conversion, arithmetic, geometry or settings write.
  TError Error;
  // Why the port failed, for PortUnavailable and SendFailed.
  std::optional<TPortCause> Cause;
  // Why the settings file was not written, for a Failed write.
  TFileFault FileFault;
  // The port, for PortUnavailable, NoPortHeld and SendFailed.
  int32_t PortNumber = 0;

  bool Done() const { return Status == TCommandStatus::Done; }
};

// The apply command's entries, as the controls hold them.
struct TApplyEntries {
  std::string LoopDiameter;
  std::string WireDiameter;
  std::string BaseCapacitance;
  int32_t LoopUnitIndex = 0;
  int32_t WireUnitIndex = 0;
  int32_t CapacitanceUnitIndex = 0;
  int32_t MaterialIndex = 0;
  std::string PortNumber;
  std::string BaudRate;
  bool AutoSend = false;
};

struct TApplyResult {
  bool ParametersRejected = false;  // a diameter or the base capacitance was no integer
  TCommandResult Result;            // Failed when the port entries or the save failed
};

// The control byte a frequency gets on this loop, worked out once without touching the loop
// or the port: the retune policy decides on it, and TuneTo puts it on the line as it is.
struct TBankByte {
  TBankByte() = default;
  TBankByte(int64_t hz, TCommandResult result, int32_t byte = 0)
      : FrequencyHz(hz), Result(std::move(result)), Byte(byte) {}

  int64_t FrequencyHz = 0;
  TCommandResult Result;  // Done, OutOfRange, OutOfBankRange, or Failed with its error
  int32_t Byte = 0;       // Done, OutOfBankRange: the byte the calculation gave
  // Done: the parameter set as the calculation left it, for TuneTo to take over.
  std::optional<TAntennaParameters> Calculated;

  TCommandStatus Status() const { return Result.Status; }
  bool Done() const { return Result.Done(); }
};

// Who put a byte on the line.
enum class TByteSource {
  Calculate,  // the port step of the Calculate command
  Resend,     // "Nastavit procesor"
  Trim,       // one step up or down
  Nearest,    // the step whose resonance lies nearest
  Retune,     // following the transceiver
  Driver,     // another driver holding the bank
  Search,     // a probe of the resonance search, or the byte it leaves
  Measure,    // a byte the bank's measurement holds while it sweeps, or the one it puts back
};

// One byte put on the line, whether or not it left: the bank shows it either way.
struct TLineByte {
  int32_t Byte = 0;
  TByteSource Source = TByteSource::Calculate;
  bool Sent = false;                   // it left on the port
  TCommandResult Result;               // the port step's or the send's outcome
  std::optional<int64_t> FrequencyHz;  // Retune: the frequency tuned to
};
using TLineByteListener = std::function<void(const TLineByte&)>;

class TLoopController;

// A listener's registration; it stops listening when this goes.
class TLineByteListening {
 public:
  TLineByteListening() = default;
  TLineByteListening(TLoopController& loop, int32_t id) : Loop_(&loop), Id_(id) {}
  TLineByteListening(TLineByteListening&& other) noexcept;
  TLineByteListening& operator=(TLineByteListening&& other) noexcept;
  ~TLineByteListening();

 private:
  TLoopController* Loop_ = nullptr;
  int32_t Id_ = 0;
};

class TLoopController {
 public:
  TLoopController();
  ~TLoopController();
  TLoopController(const TLoopController&) = delete;
  TLoopController& operator=(const TLoopController&) = delete;

  // The start-up fill: the fixed constants, the stored parameters (defaults for what is
  // missing), the material and unit rows and the bank weights, from settings as read from
  // the file at settingsPath. Every save from now on writes that file, each in one replace
  // under the writers' lock.
  TStartupFill Load(const TIniProfile& settings, std::string settingsPath);
  // The same on the file at settingsPath, read once; a file that cannot be read gives the
  // defaults, and Status says why.
  struct TLoaded {
    TStartupFill Fill;
    FileRead Status = FileRead::Missing;
  };
  TLoaded Load(std::string settingsPath);
  // The same on nastaveni.ini in the current directory.
  TLoaded Load();
  // The settings file every save writes.
  const std::string& SettingsPath() const { return SettingsPath_; }

  // Takes over the entries and saves the twelve keys. Units are taken even when a number is
  // refused; a bad port number stops the command before the save.
  TApplyResult Apply(const TApplyEntries& entries);

  // The sections beside the parameter set, read afresh from the file each time, as another
  // process may have written them; a file that cannot be read gives the defaults.
  TFollowSettings FollowSettings() const;
  TSearchSettings SearchSettings() const;
  // With the values of [Hledani] that could not be used.
  TCheckedSearchSettings CheckedSearchSettings() const;
  TStoredLanguage StoredLanguage() const;
  // Each writes its keys alone; Failed, with the file's fault, when the file refused.
  TCommandResult SaveFollowing(const TFollowSettings& settings,
                               std::initializer_list<TFollowKey> keys);
  TCommandResult SaveLanguage(TLanguage language);

  // The calculation from the frequency entry and its unit row. ControlByte changes only
  // when Done. Nothing touches the port: the port step follows with ReopenPort.
  TCommandResult Calculate(std::string_view entry, int32_t frequencyUnitIndex);
  // The same for a frequency in hertz, bit for bit what the entry in the largest unit that
  // holds it whole would give, without going through text.
  TCommandResult CalculateHz(int64_t hz);

  // The port step that ends every Calculate: the held port is released, the configured
  // port opened afresh, and the byte sent when automatic sending is on. Announced.
  TCommandResult ReopenPort();
  // A retune to a byte ByteFor worked out on the parameter set as it still is: the
  // calculation it carries becomes the accepted one, and the port step follows, announced as
  // a Retune. Returns what it put on the line; a byte that is not Done puts nothing there.
  TLineByte TuneTo(const TBankByte& planned);
  // Sets byte (held within 0..255) and sends it on the held port, announced from source.
  TCommandResult PutOnLine(int32_t byte, TByteSource source = TByteSource::Driver);
  // Releases the held port and opens the configured one, without sending.
  TCommandResult OpenPort();
  // The same, unless a port is held already: for a driver that puts bytes on the line in a
  // window that has calculated nothing yet.
  TCommandResult HoldPort();
  // Sends ControlByte on the held port ("Nastavit procesor"). Announced.
  TCommandResult SendControlByte();
  // Sets the switch pattern to send, held within 0..255.
  void SetControlByte(int32_t controlByte);
  // Closes the held port.
  void Release();

  // Trimming: ControlByte moved by steps (held within 0..255), or set to the byte whose
  // resonance lies nearest the calculated frequency, then sent on the held port.
  TCommandResult Trim(int32_t steps);
  TCommandResult TuneToNearest(double powerW = DefaultTransmitterPowerW);

  // How well ControlByte tunes the loop to the last accepted frequency, from the calibrated
  // inductance and fixed capacitance while the calibration applies; none before a
  // calculation was accepted. An input the readout cannot take raises its error.
  std::optional<TTuningReadout> Readout(double powerW = DefaultTransmitterPowerW) const;
  // The frequency of the last accepted calculation.
  std::optional<int64_t> CalculatedHz() const;
  // The byte that last left on the port, which the relays hold; none before the first.
  std::optional<int32_t> SentByte() const { return SentByte_; }

  // The byte for hz, without side effects.
  TBankByte ByteFor(int64_t hz) const;

  // Every byte put on the line from now on goes to listener, until the registration goes.
  [[nodiscard]] TLineByteListening ListenToLine(TLineByteListener listener);

  // The calibration points as loaded or last written, and the line they give.
  const TCalibrationSettings& Calibration() const { return Calibration_; }
  // Fitted when the points or the loop's model inductance have changed since the last fit.
  const TCalibrationFit& CalibrationFit() const;
  // In use and usable: the calculation sends the calibrated byte.
  bool CalibrationApplies() const;
  // Reads the points again, as another process may have written them; a file that cannot
  // be read now keeps the points as they were.
  void ReloadCalibration();
  // Each writes the settings file and reads the calibration back from it.
  TCommandResult StoreCalibrationPoint(TCalibrationPoint point);
  TCommandResult RemoveCalibrationPoint(int64_t frequencyHz);
  TCommandResult UseCalibration(bool inUse);
  // The measured resonances as loaded or last written, by rising byte; the fit stands on them
  // beside the points.
  const std::vector<TMeasuredResonance>& MeasuredResonances() const {
    return Calibration_.Measured;
  }
  // Each writes the byte's line of [Zmereno] in one locked replace and reads the calibration
  // back, as a store of a point does: a measurement replaces the byte's earlier one. Failed, with
  // the error, for a measurement the settings refuse (see StoreMeasuredResonance there).
  TCommandResult StoreMeasuredResonance(const TMeasuredResonance& measured);
  TCommandResult RemoveMeasuredResonance(int32_t byte);

  // Where the bytes resonate, from the best that is known at hz: the calibration while it
  // applies, else a clear peak the search found covering hz, else the model.
  TBankKnowledge KnowledgeAt(double hz) const;
  // The same at the last accepted calculation's frequency (the model before one).
  TBankKnowledge ReadoutKnowledge() const;
  // Each byte's resonance from the knowledge at hz; none where a byte gives none. Raises what
  // the loop's inductance raises.
  std::function<std::optional<double>(int32_t byte)> ResonancesAt(double hz) const;
  // Writes a clear peak of the search and reads the calibration back, as a store does.
  TCommandResult StoreFoundResonance(TFoundResonance found);

  const TAntennaParameters& Parameters() const { return Parameters_; }
  const TPortDevices& PortDevices() const { return PortDevices_; }
  const TSerial* HeldPort() const { return Port_.get(); }
  std::string DevicePath() const;

 private:
  friend class TLineByteListening;

  // A calculation on p (text or hertz), then the calibrated byte while the calibration
  // applies.
  using TCalculation = std::function<TCalculationOutcome(TAntennaParameters&)>;
  TCommandResult CalculateOn(TAntennaParameters& p, const TCalculation& calculate) const;
  // CalculateOn the parameter set, which the last accepted calculation then is.
  TCommandResult CalculateAccepted(const TCalculation& calculate);
  TLineByte PortStep(TByteSource source, std::optional<int64_t> hz = std::nullopt);
  TCommandResult Send(TByteSource source);
  TCommandResult SendOnPort();
  TLineByte Announce(TByteSource source, const TCommandResult& result, bool sent,
                     std::optional<int64_t> hz = std::nullopt);
  void StopListening(int32_t id);
  void SetCalibration(TCalibrationSettings calibration);
  TReadoutInput ReadoutInputFor(const TAntennaParameters& accepted, double powerW) const;
  // The found peak that covers hz for a loop of that inductance, unless the calibration applies.
  std::optional<TFoundResonance> FoundAt(double hz, double inductanceH) const;
  // One replace of the settings file under the writers' lock; the file as it then stands.
  TCommandResult WriteSettings(const std::function<void(TIniProfile&)>& write,
                               TMemoryIniFile* written = nullptr);
  TCommandResult WriteCalibration(const std::function<void(TIniProfile&)>& write);

  std::string SettingsPath_;       // empty until Load
  TAntennaParameters Parameters_;  // all zero until Load
  TPortDevices PortDevices_;
  std::unique_ptr<TSerial> Port_;  // empty while no port is held
  // The parameter set as the last accepted calculation left it.
  std::optional<TAntennaParameters> Accepted_;
  std::optional<int32_t> SentByte_;
  TCalibrationSettings Calibration_;
  // The fit of Calibration_'s points and measured resonances and the model inductance it was
  // made with; none until asked for after either changed.
  mutable std::optional<TCalibrationFit> Fit_;
  mutable double FitInductanceH_ = 0;
  mutable double FitFixedCapacitanceF_ = 0;
  std::vector<std::pair<int32_t, TLineByteListener>> Listeners_;
  int32_t NextListenerId_ = 1;
};

}  // namespace zetl
