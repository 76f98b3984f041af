// The rig steps of the commands that ask rigctld: reaching the rig and reading its frequency,
// and what the commands at the rig's frequency begin with.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "command_outcome.h"
#include "loop_controller.h"
#include "rig_address.h"
#include "rig_link.h"
#include "stop_signals.h"

namespace zetl::cli {

// Starts the link at address and waits for its first poll: Done with the rig's frequency in hz,
// else how the command ends (the rig unreachable, no frequency), with the error printed.
// With stops, a signal meanwhile ends the wait as Interrupted.
TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz,
                      const TStopSignals* stops = nullptr);

// The steps a command at the rig's frequency begins with, on the loaded loop: the rig's
// frequency at the link's first poll into hz, the calibration's warning, and whether the loop
// has a byte there. How the command ends, with the error printed and the result so far, when it
// cannot go on.
std::optional<TCommandEnd> AtRigFrequency(TRigLink& link, const TRigAddress& address,
                                          const TLoopController& loop, int64_t& hz,
                                          const TStopSignals* stops = nullptr);

// "85 (0x55)"
QString ByteText(int32_t byte);

}  // namespace zetl::cli
