// The language choice in the Ladění window: the selector shows the language of this run,
// the status the next start's when it differs; the choice is stored in [Rozhrani] for the
// next start, every other line kept; a refused save says why and changes nothing.
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include "tuning_window.h"
#include "window_fixture.h"
#include "window_language.h"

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
  void init() { TWindowTest::init(); }
  void cleanup() {
    TWindowTest::cleanup();
    zetl::app::UseWindowLanguage(zetl::TLanguage::Czech);
  }

  void englishIsStoredForTheNextStart() {
    const QByteArray before = "[Kalibrace]\r\n7030000=88\r\n";
    WriteSettingsFile(before);
    Window = OpenWindow();
    Window->OpenTuningWindow();
    ChooseEnglish();

    QCOMPARE(SettingsText(), before + "[Rozhrani]\r\nJazyk=en\r\n");
    QCOMPARE(Status(), QStringLiteral("Od příštího spuštění programu: English."));
    QCOMPARE(Find<QPushButton>(*Window, "Button1")->text(),
             QStringLiteral("Vypočítat kapacitu obvodu"));  // this run stays Czech

    // Opened again in the same run: still Czech, English from the next start.
    Window.reset();
    Window = OpenWindow();
    Window->OpenTuningWindow();
    QCOMPARE(Choice()->currentText(), QStringLiteral("Čeština"));
    QCOMPARE(Status(), QStringLiteral("Od příštího spuštění programu: English."));

    // Czech chosen again: the next start speaks as this run does, and the note goes.
    QTest::keyClick(Choice(), Qt::Key_Down);
    QTest::keyClick(Choice(), Qt::Key_Up);
    QCOMPARE(SettingsText(), before + "[Rozhrani]\r\nJazyk=cs\r\n");
    QCOMPARE(Status(), QString());
  }

  // The selector shows the running language (here English, as --lang en gives it); the
  // status names the next start's language when the stored choice differs, and a stored
  // value that is no language. Rows: the settings file, the status.
  void showsTheRunningLanguageAndTheNextStart_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<QString>("status");
    QTest::newRow("no choice stored")
        << QByteArray() << QStringLiteral("From the next start of the program: Čeština.");
    QTest::newRow("Czech stored") << QByteArray("[Rozhrani]\r\nJazyk=cs\r\n")
                                  << QStringLiteral("From the next start of the program: Čeština.");
    QTest::newRow("English stored") << QByteArray("[Rozhrani]\r\nJazyk=en\r\n") << QString();
    QTest::newRow("English in capitals") << QByteArray("[Rozhrani]\r\nJazyk=EN\r\n") << QString();
    QTest::newRow("no language")
        << QByteArray("[Rozhrani]\r\nJazyk=English\r\n")
        << QStringLiteral(
               "Jazyk=English in [Rozhrani] is no language (cs or en), so without --lang the "
               "program starts in Czech.\nFrom the next start of the program: Čeština.");
  }
  void showsTheRunningLanguageAndTheNextStart() {
    QFETCH(QByteArray, settings);
    QFETCH(QString, status);
    if (!settings.isEmpty()) WriteSettingsFile(settings);
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    Window = OpenWindow();
    Window->OpenTuningWindow();
    QCOMPARE(Choice()->currentText(), QStringLiteral("English"));
    QCOMPARE(Status(), status);
  }

  // In Czech, a stored value that is no language is named in the window, not only on the
  // terminal.
  void namesAStoredValueThatIsNoLanguage() {
    WriteSettingsFile("[Rozhrani]\r\nJazyk=de\r\n");
    Window = OpenWindow();
    Window->OpenTuningWindow();
    QCOMPARE(Choice()->currentText(), QStringLiteral("Čeština"));
    QCOMPARE(Status(), QStringLiteral("Jazyk=de v [Rozhrani] není jazyk (cs nebo en), proto se "
                                      "program bez --lang spouští česky."));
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
