// The rig steps of the commands that ask rigctld: reaching the rig and reading its frequency.
#pragma once

#include <cstdint>

#include "command_outcome.h"
#include "rig_address.h"
#include "rig_link.h"

namespace zetl::cli {

// Starts the link at address and waits for its first poll: Done with the rig's frequency in hz,
// else how the command ends (the rig unreachable, no frequency), with the error printed.
TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz);

}  // namespace zetl::cli
