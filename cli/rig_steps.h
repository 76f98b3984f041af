// The steps of the commands that read the rig: its frequency at the first poll, and whether the
// loop has a byte there.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "command_outcome.h"
#include "loop_controller.h"
#include "rig_link.h"

namespace zetl::cli {

// The rig's frequency at the first poll into hz, or the link's failure printed.
TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz);

// Whether the loop has a byte at the rig's frequency; how the command ends, with the error
// printed, when it has none.
std::optional<TOutcome> RefusedFrequency(const TLoopController& loop, int64_t hz);

// "85 (0x55)"
QString ByteText(int32_t byte);

}  // namespace zetl::cli
