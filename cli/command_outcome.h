// How a command ended: one word per way out, for scripts to read in --json's "outcome", and
// the exit status that word gives. Every command's ways out meet here.
#pragma once

#include <QJsonObject>
#include <string_view>

#include "resonance_search.h"

namespace zetl::cli {

enum class TOutcome {
  Done,                // calc, calibrate, send, follow, qsy: all went as asked (calibrate
                       // measure: the bytes measured pin every step)
  ClearPeak,           // tune: the peak's byte is on the line
  OutOfRange,          // the frequency lies outside the limits
  CalculationFailed,   // the loop gives no byte at the frequency (its geometry, the arithmetic)
  Usage,               // a command, option or value that is not understood
  SettingsUnreadable,  // the settings file cannot be used
  ChangeRefused,       // the settings file holds no such thing to change
  PortUnavailable,     // the port could not be opened
  SendFailed,          // the byte did not leave
  RigUnreachable,      // tune, qsy: no rigctld at the address
  NoFrequency,         // tune, qsy: the rig did not report its frequency
  RigLost,             // tune, qsy: the link to the rig went mid-search or mid-move
  NoSMeter,            // tune: the S-meter did not answer
  NoPtt,               // tune, qsy: PTT could not be read
  Stopped,             // tune: the search was stopped before its end
  RigMoved,            // tune: the rig's frequency changed; nothing kept, its byte on the line
  NoClearPeak,         // tune: the predicted byte is back on the line
  Keyed,               // tune: the transmitter was keyed; the search stopped; qsy: nothing moved
  KeyedTooLong,        // tune: the transmitter stayed keyed; the relays as they were left
  OutputFailed,        // the results could not be written to standard output
  Interrupted,         // SIGINT or SIGTERM: what the command moved is back where it can be
  RigRefused,          // qsy: the rig answered the frequency set with an error
  TooFewPeaks,         // calibrate measure: the clear peaks do not pin every step
  SettingsNotWritten,  // the settings file refused the change: nothing was written
};
// The outcomes are 0 to OutcomeCount - 1; a new one goes before SettingsNotWritten or moves
// this.
inline constexpr int OutcomeCount = static_cast<int>(TOutcome::SettingsNotWritten) + 1;

// The snake_case word of the outcome, as --json names it.
std::string_view OutcomeWord(TOutcome outcome);
// The exit status of the outcome (exit_status.h).
int ExitStatusOf(TOutcome outcome);

// The outcome of a search's end.
TOutcome OutcomeOf(TSearchOutcome outcome);

// What a command ends with: its outcome and, for --json, the fields of its result (none when
// it ended before it had any).
struct TCommandEnd {
  // Implicit, so that a way out returns its outcome alone.
  TCommandEnd(TOutcome outcome, QJsonObject result = {})
      : Outcome(outcome), Result(std::move(result)) {}

  TOutcome Outcome;
  QJsonObject Result;
};

// The one JSON object of a run asked for with --json: the result's fields, "outcome" and
// "exit_status".
QJsonObject EndJson(const TCommandEnd& end);

}  // namespace zetl::cli
