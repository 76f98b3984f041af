/*
 * Turns the ways a command can end into the word and the exit status that scripts see. One
 * constant table, indexed by the outcome's number, serves both lookups, and a compile-time check
 * holds it to the order of the enumeration. The end of a search is translated to a command's
 * outcome first, so it passes through the same table. EndJson then adds the word and the status to
 * the fields of the result.
 */
#include "command_outcome.h"

#include <array>

#include "exit_status.h"

namespace zetl::cli {

namespace {

struct TOutcomeRow {
  TOutcome Outcome;
  std::string_view Word;
  TExitStatus Status;
};

// In the order of TOutcome. The words are an interface: scripts branch on them.
constexpr std::array<TOutcomeRow, OutcomeCount> Outcomes{{
    {TOutcome::Done, "done", ExitDone},
    {TOutcome::ClearPeak, "clear_peak", ExitDone},
    {TOutcome::OutOfRange, "out_of_range", ExitRefused},
    {TOutcome::CalculationFailed, "calculation_failed", ExitRefused},
    {TOutcome::Usage, "usage", ExitUsage},
    {TOutcome::SettingsUnreadable, "settings_unreadable", ExitUsage},
    {TOutcome::ChangeRefused, "change_refused", ExitUsage},
    {TOutcome::PortUnavailable, "port_unavailable", ExitPortFailure},
    {TOutcome::SendFailed, "send_failed", ExitPortFailure},
    {TOutcome::RigUnreachable, "rig_unreachable", ExitRig},
    {TOutcome::NoFrequency, "no_frequency", ExitRig},
    {TOutcome::RigLost, "rig_lost", ExitRig},
    {TOutcome::NoSMeter, "no_s_meter", ExitRig},
    {TOutcome::NoPtt, "no_ptt", ExitRig},
    {TOutcome::Stopped, "stopped", ExitRig},
    {TOutcome::RigMoved, "rig_moved", ExitRig},
    {TOutcome::NoClearPeak, "no_clear_peak", ExitNoClearPeak},
    {TOutcome::Keyed, "keyed", ExitKeyed},
    {TOutcome::KeyedTooLong, "keyed_too_long", ExitKeyed},
    {TOutcome::OutputFailed, "output_failed", ExitOutputFailure},
    {TOutcome::Interrupted, "interrupted", ExitInterrupted},
    {TOutcome::RigRefused, "rig_refused", ExitRig},
    {TOutcome::TooFewPeaks, "too_few_peaks", ExitNoClearPeak},
    {TOutcome::SettingsNotWritten, "settings_not_written", ExitSettingsNotWritten},
}};

// Compares each row's outcome with its index. A row left out leaves a zero-filled one at the end
// of the array, whose outcome is 0 and not its index, so the build stops.
constexpr bool InOrder() {
  for (size_t i = 0; i < Outcomes.size(); ++i)
    if (static_cast<size_t>(Outcomes[i].Outcome) != i) return false;
  return true;
}
static_assert(InOrder(), "one row per outcome, in the order of TOutcome");

// The outcome's number is the index and is not checked here, so it must be one of the enumerators.
// TOutcome::Usage is 4 and picks the fifth row, "usage" with exit status 2.
const TOutcomeRow& RowOf(TOutcome outcome) { return Outcomes[static_cast<size_t>(outcome)]; }

}  // namespace

std::string_view OutcomeWord(TOutcome outcome) { return RowOf(outcome).Word; }

int ExitStatusOf(TOutcome outcome) { return RowOf(outcome).Status; }

TOutcome OutcomeOf(TSearchOutcome outcome) {
  switch (outcome) {
    case TSearchOutcome::ClearPeak:
      return TOutcome::ClearPeak;
    case TSearchOutcome::NoClearPeak:
      return TOutcome::NoClearPeak;
    case TSearchOutcome::Keyed:
      return TOutcome::Keyed;
    case TSearchOutcome::KeyedTooLong:
      return TOutcome::KeyedTooLong;
    case TSearchOutcome::NoPtt:
      return TOutcome::NoPtt;
    case TSearchOutcome::NoSMeter:
      return TOutcome::NoSMeter;
    case TSearchOutcome::RigLost:
      return TOutcome::RigLost;
    case TSearchOutcome::PortFailed:
      return TOutcome::SendFailed;
    case TSearchOutcome::Stopped:
      return TOutcome::Stopped;
    case TSearchOutcome::Moved:
      return TOutcome::RigMoved;
    case TSearchOutcome::Interrupted:
      return TOutcome::Interrupted;
  }
  // Reached only by a value outside the cases above, each of which returns.
  return TOutcome::Stopped;
}

QJsonObject EndJson(const TCommandEnd& end) {
  // A copy, so the command's end stays as it was. The inserts below replace a field of the same
  // name, so a result should not use "outcome" or "exit_status" itself.
  QJsonObject json = end.Result;
  const std::string_view word = OutcomeWord(end.Outcome);
  json.insert("outcome", QLatin1String(word.data(), static_cast<qsizetype>(word.size())));
  json.insert("exit_status", ExitStatusOf(end.Outcome));
  return json;
}

}  // namespace zetl::cli
