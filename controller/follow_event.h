// What following says once when it happens, as a code with its figures: the hosts render it
// in their language (the window's standard error and zetl follow in English).
#pragma once

#include <cstdint>
#include <string>

#include "language.h"
#include "loop_controller.h"
#include "rig_address.h"
#include "rig_link_state.h"

namespace zetl {

enum class TFollowEventKind {
  LinkChanged,        // the link to rigctld entered another state
  InterlockOff,       // the rig cannot report PTT
  NoByte,             // the settled frequency has no byte
  FrequencyError,     // the rig answers the frequency question with an error
  WaitingForReceive,  // a retune waits for PTT to read 0
  Retuned,            // a retune's byte left on the port
  NotSent,            // a retune's byte did not leave
  OnlyCalculating,    // automatic sending is off, so retunes only calculate
};

struct TFollowEvent {
  TFollowEventKind Kind = TFollowEventKind::LinkChanged;
  int64_t FrequencyHz = 0;                          // NoByte, WaitingForReceive
  int32_t Byte = 0;                                 // WaitingForReceive, Retuned, NotSent
  int32_t RigError = 0;                             // FrequencyError: the rig's error number
  TCommandResult Result = {};                       // NoByte: why; NotSent: the port step's outcome
  TRigLinkReason Reason = TRigLinkReason::Stopped;  // LinkChanged
  TRigAddress Address = {};                         // LinkChanged: the address followed
  std::string Detail = {};  // LinkChanged: the link's own words on the cause, if any
};

// One line without a full stop, in the language.
std::string Text(const TFollowEvent& event, TLanguage language);

}  // namespace zetl
