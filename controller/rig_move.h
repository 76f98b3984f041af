// Moving the transceiver to the loop: the VFO goes to where the byte on the line resonates, from
// the best knowledge of the bank (loop_knowledge.cpp). For a mode whose frequency the operator
// chooses (CW, SSB) that is the best match this loop can give. The move reads PTT right before
// it sets anything, sets nothing but the VFO's frequency, and never while the rig transmits or
// cannot say whether it does.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bank_knowledge.h"
#include "language.h"
#include "loop_controller.h"
#include "rig_link.h"

namespace zetl {

// Where a byte resonates, and whether the rig may go there.
struct TResonanceTarget {
  int32_t Byte = 0;
  // Done; OutOfRange: the resonance lies outside the frequency limits; OutOfBankRange: the
  // byte gives no resonance; Failed: the loop's error.
  TCommandResult Result = {};
  // Done, OutOfRange: to the whole hertz, at most 2 Hz below where that is what makes the
  // byte for the frequency this byte.
  int64_t ResonanceHz = 0;
  TBankKnowledge Knowledge = TBankKnowledge::Model;

  bool Done() const { return Result.Done(); }
};

// The resonance of byte from the best knowledge at nearHz, the frequency the byte was worked out
// for.
TResonanceTarget ResonanceTarget(const TLoopController& loop, int32_t byte, double nearHz);

// The same for the byte that last left on the port, worked out near the last accepted
// calculation's frequency, else near rigHz; none before a byte left.
std::optional<TResonanceTarget> LineResonanceTarget(const TLoopController& loop, int64_t rigHz);

// Why a target that is not Done cannot be moved to, one clause without a full stop.
std::string Text(const TResonanceTarget& target, TLanguage language);

enum class TRigMoveOutcome {
  Moved,      // the rig took the frequency (RPRT 0)
  Keyed,      // PTT read transmit: nothing set
  NoPtt,      // PTT could not be read, or the rig cannot report it: nothing set
  Refused,    // the rig answered the set with an error
  RigLost,    // the link went before the rig answered: the set may or may not have taken
  Abandoned,  // the step before the set said no: nothing set
};

struct TRigMove {
  TRigMoveOutcome Outcome = TRigMoveOutcome::RigLost;
  int64_t Hz = 0;                     // the frequency asked for
  int32_t RigError = 0;               // Refused: the n of "RPRT n"
  std::optional<int64_t> NowHz = {};  // Moved: the rig's frequency read back, when it said
  TPtt Ptt = TPtt::Unknown;           // as read before the set
};

// What the move came to, one clause without a full stop.
std::string Text(const TRigMove& move, TLanguage language);

// One move at a time over the shared link: t, then F hz while PTT reads receive, then f.
class TRigMover : public QObject {
  Q_OBJECT

 public:
  explicit TRigMover(TRigLink& link, QObject* parent = nullptr);

  // Runs once PTT reads receive, right before the set; false ends the move as Abandoned.
  using TBeforeSet = std::function<bool()>;
  // Starts a move to hz. False, with nothing asked, while the link does not poll or a move runs;
  // Finished follows once otherwise.
  bool Move(int64_t hz, TBeforeSet beforeSet = {});
  bool Moving() const { return Moving_; }

 signals:
  void Finished(const zetl::TRigMove& move);

 private:
  // Asks the link; a reply for an earlier move, or after this object went, is let pass.
  using TTake = bool (TRigMover::*)(std::string_view line);
  void Ask(const QByteArray& command, TTake take);
  bool TakePtt(std::string_view line);
  bool TakeSet(std::string_view line);
  bool TakeFrequency(std::string_view line);
  void Finish(TRigMoveOutcome outcome);

  TRigLink& Link;
  TBeforeSet BeforeSet_;
  TRigMove Move_;
  bool Moving_ = false;
  int32_t MoveId_ = 0;
  QMetaObject::Connection States_;
};

}  // namespace zetl
