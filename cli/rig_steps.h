// The steps of the commands that work at the rig's frequency.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "command_outcome.h"
#include "loop_controller.h"
#include "rig_link.h"

namespace zetl::cli {

// The steps a command at the rig's frequency begins with, on the loaded loop: the rig's
// frequency at the link's first poll into hz, the calibration's warning, and whether the loop
// has a byte there. How the command ends, with the error printed and the result so far, when it
// cannot go on.
std::optional<TCommandEnd> AtRigFrequency(TRigLink& link, const TRigAddress& address,
                                          const TLoopController& loop, int64_t& hz);

// "85 (0x55)"
QString ByteText(int32_t byte);

}  // namespace zetl::cli
