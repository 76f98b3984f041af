#include "rig_steps.h"

#include <QEventLoop>
#include <QString>
#include <optional>

#include "command_output.h"
#include "rig_link_state.h"
#include "rig_poll.h"

namespace zetl::cli {

TOutcome RigFrequency(TRigLink& link, const TRigAddress& address, int64_t& hz) {
  std::optional<int64_t> polledHz;
  TOutcome outcome = TOutcome::Done;
  QEventLoop wait;
  const auto polled = QObject::connect(&link, &TRigLink::Polled, [&](const TRigPoll& poll) {
    if (!poll.FrequencyHz)
      PrintError(QStringLiteral("The rig did not report its frequency (RPRT %1).")
                     .arg(poll.FrequencyError));
    polledHz = poll.FrequencyHz;
    if (!polledHz) outcome = TOutcome::NoFrequency;
    wait.quit();
  });
  const auto state = QObject::connect(
      &link, &TRigLink::StateChanged,
      [&](TRigLinkState now, TRigLinkReason reason, const QString& detail) {
        if (now != TRigLinkState::BackingOff && now != TRigLinkState::Disconnected) return;
        PrintError(QStringLiteral("No rig at %1: %2%3.")
                       .arg(QString::fromStdString(FormatRigAddress(address)))
                       .arg(QString::fromUtf8(Text(reason, TLanguage::English).data()))
                       .arg(detail.isEmpty() ? QString() : " (" + detail + ")"));
        outcome = TOutcome::RigUnreachable;
        wait.quit();
      });
  link.Start(address, DefaultPollIntervalMs);
  wait.exec();
  QObject::disconnect(polled);
  QObject::disconnect(state);
  if (outcome != TOutcome::Done) return outcome;
  if (!polledHz) return TOutcome::RigUnreachable;  // the wait ended without a word from the link
  hz = *polledHz;
  return TOutcome::Done;
}

}  // namespace zetl::cli
