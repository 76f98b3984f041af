// What the transceiver says of its transmitter: the one rig fact the search decides on, so it
// lives below both the search and the rig link.
#pragma once

namespace zetl {

enum class TPtt {
  Off,          // receiving
  On,           // transmitting
  Unknown,      // the rig answered t with an error: it may be transmitting
  Unsupported,  // the rig cannot report it (RPRT -11): the transmit interlock is off
};

}  // namespace zetl
