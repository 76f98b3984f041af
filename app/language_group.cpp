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
  Status->setWordWrap(true);

  auto* row = new QHBoxLayout;
  row->addWidget(Choice);
  row->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(Status);

  ShowStoredChoice();
  connect(Choice, &QComboBox::activated, this, &TLanguageGroup::Choose);
}

// What the next start will speak without --lang: the stored choice, else Czech.
void TLanguageGroup::ShowStoredChoice() {
  const QSignalBlocker blocker(Choice);
  Choice->setCurrentIndex(IndexOf(Loop.StoredLanguage().Or(zetl::TLanguage::Czech)));
}

void TLanguageGroup::Choose(int index) {
  const zetl::TLanguage language = LanguageAt(index);
  if (const zetl::TCommandResult saved = Loop.SaveLanguage(language); !saved.Done()) {
    // The file keeps its choice, and the selector shows it again.
    ShowStoredChoice();
    Status->setStyleSheet(QStringLiteral("color: #b00000;"));
    Status->setText(tr("Jazyk nelze uložit do %1: %2.")
                        .arg(Text(Loop.SettingsPath()), zetl::app::LocalText(saved.FileFault)));
    return;
  }
  Status->setStyleSheet(QString());
  Status->setText(language == zetl::app::WindowLanguage()
                      ? QString()
                      : tr("Jazyk se změní při příštím spuštění programu."));
}
