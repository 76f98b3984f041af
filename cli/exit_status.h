// The command line's exit statuses, for scripts to branch on.
#pragma once

namespace zetl::cli {

enum TExitStatus : int {
  ExitDone = 0,
  ExitRefused = 1,      // the calculation refused the frequency: limits, arithmetic fault
  ExitUsage = 2,        // unknown command or option, a text that is no number, unreadable settings
  ExitPortFailure = 3,  // the port could not be opened or the byte not sent
  ExitRig = 4,          // tune, qsy: rigctld unreachable or lost, no S-meter or no PTT reading,
                        // the frequency refused
  ExitNoClearPeak = 5,  // tune: no clear peak; calibrate measure: too few clear peaks
  ExitKeyed = 6,        // tune: the transmitter was keyed; the search stopped; qsy: nothing moved
  ExitOutputFailure = 7,       // the results could not be written to standard output
  ExitNoDisplay = 8,           // no command word and no display to open the window on
  ExitSettingsNotWritten = 9,  // the settings file refused the change: nothing was written
  ExitInterrupted = 10,        // SIGINT or SIGTERM: what the command moved is put back first
};

}  // namespace zetl::cli
