/*
 * Ties a check box and an address field to the rig follower and to the stored following settings.
 * An operator's change runs one way: the address is parsed, the changed keys are saved, and the
 * follower gets the new settings whether or not the save worked. The display runs the other way:
 * each status update from the follower rebuilds the status text and the check mark from the
 * follower's own state. Two labels keep these apart, one for the follower's status and one for
 * faults of entry or saving, so a status update does not wipe a fault.
 */
#include "follow_group.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "command_status_text.h"
#include "errors.h"
#include "file_fault_text.h"
#include "number_text.h"
#include "qt_text.h"
#include "readout_text.h"
#include "rig_link_state.h"
#include "window_language.h"

using zetl::app::Text;

namespace {

// A free function has no tr(), so the class name is given as the context, the same one tr() uses
// inside TFollowGroup.
QString PttText(zetl::TPtt ptt) {
  switch (ptt) {
    case zetl::TPtt::Off:
      return QCoreApplication::translate("TFollowGroup", "příjem");
    case zetl::TPtt::On:
      return QCoreApplication::translate("TFollowGroup", "vysílání");
    case zetl::TPtt::Unknown:
      return QCoreApplication::translate("TFollowGroup", "neznámé");
    case zetl::TPtt::Unsupported:
      return QCoreApplication::translate("TFollowGroup", "transceiver ho nehlásí");
  }
  // Reached only by a value outside the enumerators above; the PTT text is then empty.
  return {};
}

}  // namespace

TFollowGroup::TFollowGroup(zetl::TLoopController& loop, zetl::TLoopFollower& follower,
                           QWidget* parent)
    : QGroupBox(tr("Sledování transceiveru"), parent), Loop(loop), Follower(follower) {
  Follow = new QCheckBox(tr("Sledovat"));
  Follow->setObjectName(QStringLiteral("Follow"));
  Address = new QLineEdit;
  Address->setObjectName(QStringLiteral("RigAddress"));
  auto* caption = new QLabel(tr("Adresa rigctld:"));
  caption->setBuddy(Address);
  Address->setAccessibleName(caption->text());
  Status = new QLabel;
  Status->setObjectName(QStringLiteral("FollowStatus"));
  Status->setWordWrap(true);
  // QLabel guesses the format by default; as plain text, a character such as < is shown as written
  // and the newlines from ShowStatus break lines.
  Status->setTextFormat(Qt::PlainText);
  Fault = new QLabel;
  Fault->setObjectName(QStringLiteral("FollowFault"));
  Fault->setWordWrap(true);
  Fault->setStyleSheet(QStringLiteral("color: #b00000;"));

  auto* row = new QHBoxLayout;
  row->addWidget(Follow);
  row->addWidget(caption);
  row->addWidget(Address, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(Status);
  layout->addWidget(Fault);

  Follow->setChecked(Follower.Following());
  Address->setText(Text(zetl::FormatRigAddress(Follower.Settings().Address)));
  // clicked comes from the operator only, not from setChecked, so ShowStatus can set the box
  // without running Switch again.
  connect(Follow, &QCheckBox::clicked, this, &TFollowGroup::Switch);
  connect(Address, &QLineEdit::editingFinished, this, &TFollowGroup::AddressEdited);
  connect(&Follower, &zetl::TLoopFollower::StatusUpdated, this, &TFollowGroup::ShowStatus);
  ShowStatus();
}

// Blanks around the text are dropped for parsing only: " localhost:4532 " is read as
// localhost:4532 while the field keeps what was typed.
std::optional<zetl::TRigAddress> TFollowGroup::EnteredAddress() {
  std::optional<zetl::TRigAddress> address = zetl::ParseRigAddress(Text(Address->text().trimmed()));
  if (!address) Fault->setText(tr("Adresa není platná: zadejte host:port, např. localhost:4532."));
  return address;
}

void TFollowGroup::Switch(bool on) {
  const std::optional<zetl::TRigAddress> address = EnteredAddress();
  if (!address) {
    // The click has already changed the box, so it is set back to what the follower really does.
    Follow->setChecked(Follower.Following());
    return;
  }
  zetl::TFollowSettings settings = Follower.Settings();
  settings.Enabled = on;
  if (*address == settings.Address) {
    Save(settings, {zetl::TFollowKey::Enabled});
  } else {  // edited without leaving the field
    settings.Address = *address;
    Save(settings, {zetl::TFollowKey::Enabled, zetl::TFollowKey::Address});
  }
  // Following goes on or off even when the file cannot take it.
  Follower.SetSettings(settings);
  // The follower has its new settings by now, so it starts with the address just entered.
  if (on)
    Follower.Start();
  else
    Follower.Stop();
  ShowStatus();
}

void TFollowGroup::AddressEdited() {
  const std::optional<zetl::TRigAddress> address = EnteredAddress();
  // editingFinished also comes when the field is left unchanged; without this comparison that
  // would write the file and restart a running follower.
  if (!address || *address == Follower.Settings().Address) return;
  zetl::TFollowSettings settings = Follower.Settings();
  settings.Address = *address;
  Save(settings, {zetl::TFollowKey::Address});
  Follower.SetSettings(settings);  // a running follower starts over at the new address
}

void TFollowGroup::Save(const zetl::TFollowSettings& settings,
                        std::initializer_list<zetl::TFollowKey> keys) {
  // Cleared first, so that a fault from an earlier entry or save does not outlast a save that
  // works.
  Fault->clear();
  if (const zetl::TCommandResult saved = Loop.SaveFollowing(settings, keys); !saved.Done())
    Fault->setText(tr("Nastavení sledování nelze uložit do %1: %2.")
                       .arg(Text(Loop.SettingsPath()), zetl::app::LocalText(saved.FileFault)));
}

void TFollowGroup::ShowStatus() {
  const zetl::TFollowStatus& status = Follower.Status();
  Follow->setChecked(Follower.Following());
  QStringList lines;
  // The link may run for a search while following is off.
  lines << zetl::app::LocalText(Follower.Following() ? status.Reason
                                                     : zetl::TRigLinkReason::Stopped);
  if (status.FrequencyHz)
    lines << tr("Kmitočet transceiveru: ") +
                 Text(zetl::FrequencyText(static_cast<double>(*status.FrequencyHz),
                                          zetl::CurrentDecimalSeparator())) +
                 QStringLiteral(", PTT: ") + PttText(status.Ptt);
  if (status.InterlockOff)
    lines << tr("Pozor: transceiver nehlásí PTT, blokování při vysílání je vypnuto.");
  if (status.WaitingForReceive) lines << tr("Vysílá se: přeladění počká na příjem.");
  if (status.NoByte) lines << tr("Nepřeladěno: ") + zetl::app::LocalText(*status.NoByte) + u'.';
  if (status.LastRetuneAt) {
    // Gives, say, "Poslední přeladění: 14:05:09, krok 87", with the port's reason in brackets
    // after it when that step failed.
    QString retune = tr("Poslední přeladění: %1, krok %2")
                         .arg(status.LastRetuneAt->toString(QStringLiteral("HH:mm:ss")))
                         .arg(status.LastRetuneByte);
    // A byte the port did not take in time goes unremarked, as in the main window.
    if (status.LastPortStep && !status.LastPortStep->Done() &&
        status.LastPortStep->Status != zetl::TCommandStatus::NotSent)
      retune += QStringLiteral(" (") + zetl::app::LocalText(*status.LastPortStep) + u')';
    lines << retune;
  }
  Status->setText(lines.join(u'\n'));
}
