// The language choice in the Ladění window: stored in [Rozhrani] for the next start, every
// other line kept; a refused save says why and changes nothing.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include "tuning_window.h"
#include "window_fixture.h"

namespace {

QByteArray SettingsText() {
  QFile file(QStringLiteral("nastaveni.ini"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class TLanguageChoiceTest : public TWindowTest {
  Q_OBJECT

  QComboBox* Choice() const { return Find<QComboBox>(*Window->TuningWindow(), "Language"); }
  QString Status() const { return Find<QLabel>(*Window->TuningWindow(), "LanguageStatus")->text(); }

  void ChooseEnglish() {
    QCOMPARE(Choice()->currentText(), QStringLiteral("Čeština"));
    QTest::keyClick(Choice(), Qt::Key_Down);  // as the operator picks the next item
  }

 private slots:
  void englishIsStoredForTheNextStart() {
    const QByteArray before = "[Kalibrace]\r\n7030000=88\r\n";
    WriteSettingsFile(before);
    Window = OpenWindow();
    Window->OpenTuningWindow();
    ChooseEnglish();

    QCOMPARE(SettingsText(), before + "[Rozhrani]\r\nJazyk=en\r\n");
    QCOMPARE(Status(), QStringLiteral("Jazyk se změní při příštím spuštění programu."));
    QCOMPARE(Find<QPushButton>(*Window, "Button1")->text(),
             QStringLiteral("Vypočítat kapacitu obvodu"));  // this run stays Czech

    Window.reset();
    Window = OpenWindow();
    Window->OpenTuningWindow();
    QCOMPARE(Choice()->currentText(), QStringLiteral("English"));
  }

  // A file no settings file can be is never written over.
  void aRefusedSaveSaysWhyAndChangesNothing() {
    WriteSettingsFile("[Antena]\r\nPrumer smycky=120\r\n");
    QVERIFY(QFile::resize(QStringLiteral("nastaveni.ini"), qint64{1} << 30));
    TBoxRecorder recorder;  // the window's note that the file was not read
    Window = OpenWindow();
    Window->OpenTuningWindow();
    ChooseEnglish();

    const QString path = QDir::current().filePath(QStringLiteral("nastaveni.ini"));
    QCOMPARE(Status(), "Jazyk nelze uložit do " + path + ": soubor je větší než 4 MiB.");
    QCOMPARE(Choice()->currentText(), QStringLiteral("Čeština"));
    QCOMPARE(QFileInfo(QStringLiteral("nastaveni.ini")).size(), qint64{1} << 30);
  }
};

QTEST_MAIN(TLanguageChoiceTest)
#include "language_choice_test.moc"
