#include "language_group.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "file_fault_text.h"
#include "loop_controller.h"
#include "window_language.h"

using zetl::app::Text;

namespace {

// The items in the order of TLanguage; each names its language in that language.
int IndexOf(zetl::TLanguage language) { return language == zetl::TLanguage::English ? 1 : 0; }
zetl::TLanguage LanguageAt(int index) {
  return index == 1 ? zetl::TLanguage::English : zetl::TLanguage::Czech;
}

}  // namespace

// The title stays in both languages, so that an operator who cannot read the other finds it.
TLanguageGroup::TLanguageGroup(zetl::TLoopController& loop, QWidget* parent)
    : QGroupBox(QStringLiteral("Jazyk / Language"), parent), Loop(loop) {
  setObjectName(QStringLiteral("LanguageGroup"));
  Choice = new QComboBox;
  Choice->setObjectName(QStringLiteral("Language"));
  Choice->addItems({QStringLiteral("Čeština"), QStringLiteral("English")});
  Choice->setAccessibleName(title());
  Status = new QLabel;
  Status->setObjectName(QStringLiteral("LanguageStatus"));
  Status->setTextFormat(Qt::PlainText);  // a stored value is shown as it is written
  Status->setWordWrap(true);

  auto* row = new QHBoxLayout;
  row->addWidget(Choice);
  row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(Status);

  ShowRunningLanguage();
  connect(Choice, &QComboBox::activated, this, &TLanguageGroup::Choose);
}

// The selector shows the language this run speaks; the status says what the next start will
// speak without --lang when that differs, and names a stored value that is no language.
void TLanguageGroup::ShowRunningLanguage() {
  const QSignalBlocker blocker(Choice);
  Choice->setCurrentIndex(IndexOf(zetl::app::WindowLanguage()));
  ShowNextStart(Loop.StoredLanguage());
}

void TLanguageGroup::ShowNextStart(const zetl::TStoredLanguage& stored) {
  QStringList lines;
  if (!stored.BadValue.empty())
    lines << tr("Jazyk=%1 v [Rozhrani] není jazyk (cs nebo en), proto se program bez --lang "
                "spouští česky.")
                 .arg(Text(stored.BadValue));
  const zetl::TLanguage next = stored.Or(zetl::TLanguage::Czech);
  if (next != zetl::app::WindowLanguage())
    lines << tr("Od příštího spuštění programu: %1.").arg(Choice->itemText(IndexOf(next)));
  Status->setStyleSheet(stored.BadValue.empty() ? QString() : QStringLiteral("color: #b00000;"));
  Status->setText(lines.join(u'\n'));
}

void TLanguageGroup::Choose(int index) {
  const zetl::TLanguage language = LanguageAt(index);
  if (const zetl::TCommandResult saved = Loop.SaveLanguage(language); !saved.Done()) {
    // The file keeps its choice, and the selector shows this run's language again.
    ShowRunningLanguage();
    Status->setStyleSheet(QStringLiteral("color: #b00000;"));
    Status->setText(tr("Jazyk nelze uložit do %1: %2.")
                        .arg(Text(Loop.SettingsPath()), zetl::app::LocalText(saved.FileFault)));
    return;
  }
  ShowNextStart({language, ""});
}
