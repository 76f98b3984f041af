// The window and zetl commands in a terminal change one settings file at the same time:
// what either writes stays, and the window shows points another process stored.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QtTest>
#include <memory>
#include <vector>

#include "tuning_window.h"
#include "window_fixture.h"
#include "zetl_process.h"

namespace {

QByteArray SettingsText() {
  QFile file(QStringLiteral("nastaveni.ini"));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The [Kalibrace] keys in the file, "frequency=byte", sorted.
QStringList StoredPoints() {
  QStringList points;
  bool inSection = false;
  for (const QByteArray& line : SettingsText().split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) inSection = trimmed == "[Kalibrace]";
    if (inSection && !trimmed.isEmpty() && trimmed[0] >= '1' && trimmed[0] <= '9')
      points << QString::fromLatin1(trimmed);
  }
  points.sort();
  return points;
}

}  // namespace

class TSharedSettingsTest : public TWindowTest {
  Q_OBJECT

  // No port is needed here: a calculation's port step shows its box, which the fixture answers.
  TTuningWindow* OpenTuning() { return Window->OpenTuningWindow(); }

  const QAbstractItemModel* Table() {
    return Find<QTableView>(*Window->TuningWindow(), "CalibrationPoints")->model();
  }

 private slots:
  void aPointStoredElsewhereShowsAndStays() {
    WriteSettingsFile("; the operator's note\r\n");
    Window = OpenWindow();
    Calculate(QStringLiteral("7"));  // the port step's box is answered
    QVERIFY(OpenTuning() != nullptr);
    QCOMPARE(Table()->rowCount(), 0);

    const auto add = StartZetl(QDir::currentPath(), {"calibrate", "add", "3.5MHz", "200"});
    QVERIFY(add->waitForFinished(20000));
    QCOMPARE(add->exitCode(), 0);
    // The window sees the change by itself.
    QTRY_COMPARE(Table()->rowCount(), 1);
    QCOMPARE(Table()->index(0, 0).data(Qt::UserRole).toLongLong(), 3500000);

    // A point of the window's own goes beside it; neither write removes the other's.
    QTest::mouseClick(Find<QPushButton>(*Window->TuningWindow(), "StorePoint"), Qt::LeftButton);
    QCOMPARE(StoredPoints(), (QStringList{"3500000=200", "7000000=85"}));
    QTRY_COMPARE(Table()->rowCount(), 2);
    QVERIFY(SettingsText().startsWith("; the operator's note\r\n"));
  }

  // Without the Ladění window open, the calculation still follows a calibration switched on
  // from a terminal.
  void theCalculationFollowsACalibrationSwitchedOnElsewhere() {
    WriteSettingsFile("[Kalibrace]\r\n7000000=80\r\n14000000=15\r\n");
    Window = OpenWindow();
    QCOMPARE(Window->Loop.ByteFor(7000000).Byte, 85);  // the model's
    const auto on = StartZetl(QDir::currentPath(), {"calibrate", "on"});
    QVERIFY(on->waitForFinished(20000));
    QCOMPARE(on->exitCode(), 0);
    QTRY_COMPARE(Window->Loop.ByteFor(7000000).Byte, 80);
    QVERIFY(Window->TuningWindow() == nullptr);
  }

  void theWindowAndCommandsWritingAtOnceLoseNothing() {
    const QByteArray other = "; kept\r\n[Zarizeni]\r\nCOM9=/dev/null\r\n";
    WriteSettingsFile(other);
    Window = OpenWindow();
    QVERIFY(OpenTuning() != nullptr);

    std::vector<std::unique_ptr<QProcess>> commands;
    QStringList expected;
    for (int i = 0; i < 12; ++i) {
      const int hz = 1000000 + 50000 * i;
      expected << QStringLiteral("%1=%2").arg(hz).arg(220 - i);
      commands.push_back(StartZetl(QDir::currentPath(), {"calibrate", "add", QString::number(hz),
                                                         QString::number(220 - i)}));
    }
    // Meanwhile the operator applies the parameters and stores points of the window's own.
    for (const char* mhz : {"7", "10", "14"}) {
      QCOMPARE(Press("Button2"), QStringList());
      Calculate(QString::fromLatin1(mhz));
      QTest::mouseClick(Find<QPushButton>(*Window->TuningWindow(), "StorePoint"), Qt::LeftButton);
      expected << QStringLiteral("%1=%2")
                      .arg(QString::fromLatin1(mhz).toLongLong() * 1000000)
                      .arg(Window->Loop.Parameters().ControlByte);
    }
    for (const auto& command : commands) {
      // The window's event loop may have seen it finish already.
      QVERIFY(command->state() == QProcess::NotRunning || command->waitForFinished(30000));
      QCOMPARE(command->error(), QProcess::UnknownError);  // it started, and ended by itself
      QVERIFY2(command->exitCode() == 0, command->readAllStandardError().constData());
    }
    expected.sort();
    QCOMPARE(StoredPoints(), expected);
    const QByteArray text = SettingsText();
    QVERIFY(text.startsWith(other));
    QVERIFY(text.contains("[Antena]\r\nPrumer smycky=47\r\n"));  // and Apply's keys
    QTRY_COMPARE(Table()->rowCount(), expected.size());
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("nastaveni.ini")});
  }

  // Another writer holds the file past the time-out: the window's writes change nothing and
  // say why, Apply in its box below the text it always shows, the Ladění window in Czech.
  void aWriteThatCannotTakeItsTurnSaysWhy() {
    const QByteArray before = "[Kalibrace]\r\n3500000=200\r\n";
    WriteSettingsFile(before);
    Window = OpenWindow();
    Calculate(QStringLiteral("7"));
    QVERIFY(OpenTuning() != nullptr);
    const int held = ::open(QFile::encodeName(QDir::currentPath()).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    TBoxRecorder recorder;
    QTest::mouseClick(Find<QPushButton>(*Window, "Button2"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>(*Window->TuningWindow(), "StorePoint"), Qt::LeftButton);
    ::close(held);

    const QString path = QDir::current().filePath(QStringLiteral("nastaveni.ini"));
    QCOMPARE(recorder.Shown(), QStringList{"Unable to write to " + path + ". / Zetl"});
    QVERIFY2(recorder.Details().first().startsWith(
                 QStringLiteral("Soubor zapisuje jiný proces ZETL a neuvolnil ho do 3 s")),
             qPrintable(recorder.Details().first()));
    const QString status = Find<QLabel>(*Window->TuningWindow(), "CalibrationStatus")->text();
    QVERIFY2(status.startsWith("Soubor nastavení " + path + " nelze zapsat: soubor zapisuje"),
             qPrintable(status));
    QCOMPARE(SettingsText(), before);
  }

  // A file no settings file can be: the window starts with its defaults, says so, and writes
  // nothing over it.
  void aFileTooLargeGivesTheDefaultsAndANote() {
    WriteSettingsFile("[Antena]\r\nPrumer smycky=120\r\n");
    QVERIFY(QFile::resize(QStringLiteral("nastaveni.ini"), qint64{1} << 30));
    TBoxRecorder recorder;
    Window = OpenWindow();
    QTRY_COMPARE(recorder.Boxes.size(), 1);
    QVERIFY2(recorder.Boxes[0].Text.contains(QStringLiteral("nebyl načten: soubor je větší než 4 "
                                                            "MiB. Platí výchozí hodnoty.")),
             qPrintable(recorder.Boxes[0].Text));
    QCOMPARE(Find<QLineEdit>(*Window, "LabeledEdit1")->text(), QStringLiteral("47"));
    QTest::mouseClick(Find<QPushButton>(*Window, "Button2"), Qt::LeftButton);
    QCOMPARE(recorder.Boxes.size(), 2);
    QCOMPARE(recorder.Boxes[1].Detail, QStringLiteral("Soubor je větší než 4 MiB."));
    QCOMPARE(QFileInfo(QStringLiteral("nastaveni.ini")).size(), qint64{1} << 30);
  }
};

QTEST_MAIN(TSharedSettingsTest)
#include "shared_settings_test.moc"
