/*
 * Works out the whole hertz at which a byte resonates and moves the rig to a given frequency
 * without blocking. A move is a chain of link requests, where the handler of each reply either
 * asks the next one or ends the move: PTT, then the set, then the frequency read back. Finish is
 * the single way out, reached from the handlers, from a link that leaves Polling and from a
 * request the link does not take.
 */
#include "rig_move.h"

#include <QPointer>
#include <array>
#include <cmath>

#include "bilingual_text.h"
#include "command_status_text.h"
#include "errors.h"
#include "rig_reply.h"

namespace zetl {

namespace {

constexpr TBilingualText OutsideLimits{"rezonance kroku %1 (%2 Hz) leží mimo meze kmitočtu",
                                       "step %1 resonates at %2 Hz, outside the limits"};
constexpr TBilingualText NoResonance{"krok %1 nemá rezonanci", "step %1 gives no resonance"};

// In the order of TRigMoveOutcome; %1 is the frequency asked for, %2 the rig's error.
constexpr std::array<TBilingualText, 6> MoveTexts{{
    {"transceiver přeladěn na %1 Hz", "the rig is on %1 Hz"},
    {"transceiver vysílá: kmitočet nezměněn", "the rig transmits: its frequency is unchanged"},
    {"PTT nelze přečíst: kmitočet nezměněn", "PTT cannot be read: the frequency is unchanged"},
    {"transceiver odmítl kmitočet %1 Hz (RPRT %2)", "the rig refused %1 Hz (RPRT %2)"},
    {"spojení s transceiverem se přerušilo před jeho odpovědí",
     "the link to the rig went before it answered"},
    {"kmitočet nezměněn", "the frequency is unchanged"},
}};
// Abandoned is the last outcome, with value 5, so the table must hold 6 rows in the order of the
// enum.
static_assert(MoveTexts.size() == static_cast<size_t>(TRigMoveOutcome::Abandoned) + 1);

// The whole hertz at the resonance whose byte is the byte itself. The calculation switches a
// step in only when the capacitance asked for covers it, so a hertz above a byte's resonance
// may already take the step below; a follower would then move the relays off the resonance
// the rig was just moved to.
int64_t WholeHertzOf(const TLoopController& loop, int32_t byte, double resonanceHz) {
  // Rounding can land above the resonance: 7100000.6 gives 7100001, so 7100001, 7100000 and
  // 7099999 are tried in turn and the first that maps back to the byte wins. When none does, the
  // nearest hertz stands.
  const int64_t nearest = std::llround(resonanceHz);
  for (int64_t hz = nearest; hz >= nearest - 2; --hz)
    if (const TBankByte bank = loop.ByteFor(hz); bank.Done() && bank.Byte == byte) return hz;
  return nearest;
}

}  // namespace

TResonanceTarget ResonanceTarget(const TLoopController& loop, int32_t byte, double nearHz) {
  TResonanceTarget target;
  target.Byte = byte;
  std::optional<double> hz;
  try {
    target.Knowledge = loop.KnowledgeAt(nearHz);
    hz = loop.ResonancesAt(nearHz)(byte);
  } catch (const Exception& error) {
    target.Result = {TCommandStatus::Failed, ErrorOf(error)};
    return target;
  }
  // The bounds also keep llround within int64_t; a NaN or an infinity ends here too.
  if (!hz || !std::isfinite(*hz) || *hz < 1 || *hz > 1e15) {
    target.Result = {TCommandStatus::OutOfBankRange, {}};
    return target;
  }
  target.ResonanceHz = WholeHertzOf(loop, byte, *hz);
  const TAntennaParameters& p = loop.Parameters();
  // ResonanceHz stays filled in for OutOfRange, because the text for that result names it.
  if (target.ResonanceHz < p.LowerFrequencyLimit || target.ResonanceHz > p.UpperFrequencyLimit)
    target.Result = {TCommandStatus::OutOfRange, {}};
  return target;
}

std::optional<TResonanceTarget> LineResonanceTarget(const TLoopController& loop, int64_t rigHz) {
  const std::optional<int32_t> byte = loop.SentByte();
  if (!byte) return std::nullopt;
  return ResonanceTarget(loop, *byte, static_cast<double>(loop.CalculatedHz().value_or(rigHz)));
}

std::string Text(const TResonanceTarget& target, TLanguage language) {
  switch (target.Result.Status) {
    case TCommandStatus::OutOfRange:
      return Filled(OutsideLimits.In(language), {{"%1", std::to_string(target.Byte)},
                                                 {"%2", std::to_string(target.ResonanceHz)}});
    case TCommandStatus::OutOfBankRange:
      return Filled(NoResonance.In(language), {{"%1", std::to_string(target.Byte)}});
    default:
      return Text(target.Result, language);
  }
}

std::string Text(const TRigMove& move, TLanguage language) {
  // A rig may round what it is given: asked for 7100005 and reading back 7100000, the text says
  // 7100000. Without a read-back it names the frequency asked for.
  const int64_t hz =
      move.Outcome == TRigMoveOutcome::Moved ? move.NowHz.value_or(move.Hz) : move.Hz;
  return Filled(RowOf(MoveTexts, move.Outcome).In(language),
                {{"%1", std::to_string(hz)}, {"%2", std::to_string(move.RigError)}});
}

TRigMover::TRigMover(TRigLink& link, QObject* parent) : QObject(parent), Link(link) {}

bool TRigMover::Move(int64_t hz, TBeforeSet beforeSet) {
  if (Moving_ || Link.State() != TRigLinkState::Polling) return false;
  Moving_ = true;
  // Replies still queued from an earlier move carry the old number, so Ask's callback can tell
  // them from this move's.
  ++MoveId_;
  Move_ = {};
  Move_.Hz = hz;
  BeforeSet_ = std::move(beforeSet);
  // A link that drops drops what it was asked too: the move ends here then.
  States_ = connect(&Link, &TRigLink::StateChanged, this, [this](TRigLinkState state) {
    if (state != TRigLinkState::Polling) Finish(TRigMoveOutcome::RigLost);
  });
  Ask("t", &TRigMover::TakePtt);
  return true;
}

void TRigMover::Ask(const QByteArray& command, TTake take) {
  const QPointer<TRigMover> self(this);
  const int32_t id = MoveId_;
  const bool asked = Link.Ask(command, [self, id, take](std::string_view line) {
    // A stale reply is answered with true, since false would report it as broken and take the link
    // down.
    if (!self || !self->Moving_ || self->MoveId_ != id) return true;
    return (self.data()->*take)(line);
  });
  // This ends the move at once, so Finished may be emitted before Move returns; connect to it
  // first.
  if (!asked) Finish(TRigMoveOutcome::RigLost);
}

bool TRigMover::TakePtt(std::string_view line) {
  const std::optional<TPtt> ptt = ParsePttReply(line);
  if (!ptt) return false;  // a broken reply breaks the link, which ends the move
  Move_.Ptt = *ptt;
  if (*ptt == TPtt::On) {
    Finish(TRigMoveOutcome::Keyed);
  } else if (*ptt != TPtt::Off) {
    // Unknown and Unsupported both end the move: only a definite receive reading lets the set go
    // out.
    Finish(TRigMoveOutcome::NoPtt);
  } else if (BeforeSet_ && !BeforeSet_()) {
    Finish(TRigMoveOutcome::Abandoned);
  } else {
    Ask("F " + QByteArray::number(static_cast<qlonglong>(Move_.Hz)), &TRigMover::TakeSet);
  }
  return true;
}

bool TRigMover::TakeSet(std::string_view line) {
  const std::optional<int32_t> error = ParseSetReply(line);
  if (!error) return false;
  Move_.RigError = *error;
  if (*error != 0) {
    Finish(TRigMoveOutcome::Refused);
  } else {
    Ask("f", &TRigMover::TakeFrequency);
  }
  return true;
}

bool TRigMover::TakeFrequency(std::string_view line) {
  const TFrequencyReply reply = ParseFrequencyReply(line);
  if (reply.Kind == TReplyKind::Broken) return false;
  // The set was already acknowledged with 0, so a reply without a frequency still counts as Moved
  // and just leaves NowHz empty.
  if (reply.Kind == TReplyKind::Value) Move_.NowHz = reply.Hz;
  Finish(TRigMoveOutcome::Moved);
  return true;
}

void TRigMover::Finish(TRigMoveOutcome outcome) {
  // A move can be ended from several places, and only the first counts. Moving_ is cleared before
  // the signal, so slots already see the mover as idle.
  if (!Moving_) return;
  Moving_ = false;
  disconnect(States_);
  BeforeSet_ = {};
  Move_.Outcome = outcome;
  emit Finished(Move_);
}

}  // namespace zetl
