// What a search that ended early left on the line: the byte for the rig's new frequency after
// it moved, or the predicted byte after the program was interrupted, each put only once PTT
// read receive. A value with its text, for the window and the command line alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "language.h"
#include "loop_controller.h"

namespace zetl {

enum class TPutBackEnd {
  Nothing,       // the search had switched nothing: nothing to put back
  OnLine,        // the byte is on the line, put now or left there by the search's last probe
  NotSent,       // the byte did not leave: the relays as they are
  KeyedTooLong,  // PTT did not read receive in time: the relays as they were left
  Stopped,       // by the operator while waiting for receive: the relays as they are
  Following,     // the follower retunes to the new frequency itself
};

struct TPutBack {
  TPutBackEnd End = TPutBackEnd::Nothing;
  int32_t Byte = 0;                    // the byte put or meant
  std::optional<int64_t> FrequencyHz;  // the new frequency the byte is for; none: the predicted
  TCommandResult Result;               // NotSent: why

  bool operator==(const TPutBack&) const = default;
};

// One sentence with its full stop, in the language.
std::string Text(const TPutBack& putBack, TLanguage language);

}  // namespace zetl
