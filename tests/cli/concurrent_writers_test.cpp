// Many zetl processes change one settings file at once, as scripts and an operator at two
// terminals do: no change is lost, every other line stays byte for byte, nothing is left
// beside the file; a writer that cannot take its turn in time writes nothing and says so.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cctype>
#include <memory>
#include <vector>

#include "zetl_process.h"

namespace {

// Lines the operator keeps in the file, which no writer may touch.
const QByteArray OtherLines =
    "; loop on the balcony\r\n"
    "[Parametry antény]\r\n"
    "Prumer civky = 100\r\n"
    "\r\n"
    "[Kalibrace]\r\n"
    "; measured by ear\r\n"
    "[Zarizeni]\r\n"
    "COM2=/dev/null\r\n";

constexpr int SettingsNotWritten = 9;

// The [Kalibrace] points of a file, as "frequency=byte".
QStringList PointsOf(const QByteArray& text) {
  QStringList points;
  bool inSection = false;
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    if (trimmed.startsWith('[')) inSection = trimmed == "[Kalibrace]";
    if (inSection && !trimmed.isEmpty() && std::isdigit(static_cast<unsigned char>(trimmed[0])))
      points << QString::fromLatin1(trimmed);
  }
  points.sort();
  return points;
}

// The file without the lines the writers add, to compare with what was there before.
QByteArray WithoutWrittenLines(QByteArray text) {
  QByteArray kept;
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    const bool written =
        trimmed.startsWith("Pouzit=") ||
        (!trimmed.isEmpty() && std::isdigit(static_cast<unsigned char>(trimmed[0])));
    if (!written) kept += line + '\n';
  }
  kept.chop(1);
  return kept;
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text);
}

}  // namespace

class TConcurrentWritersTest : public QObject {
  Q_OBJECT

 private slots:
  void simultaneousAddsAllLand_data() {
    QTest::addColumn<int>("round");
    for (int round = 0; round < 3; ++round) QTest::addRow("round %d", round) << round;
  }
  void simultaneousAddsAllLand() {
    QFETCH(int, round);
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nastaveni.ini"));
    WriteFile(path, OtherLines);

    constexpr int Adds = 24;
    std::vector<std::unique_ptr<QProcess>> writers;
    QStringList expected;
    for (int i = 0; i < Adds; ++i) {
      const qint64 hz = 1000000 + 100000 * i + round;
      expected << QStringLiteral("%1=%2").arg(hz).arg(200 - i);
      writers.push_back(StartZetl(
          dir.path(), {"calibrate", "add", QString::number(hz), QString::number(200 - i)}));
      // The switch races the adds; the last word is the last process's.
      writers.push_back(StartZetl(dir.path(), {"calibrate", i % 2 == 0 ? "on" : "off"}));
    }
    for (const auto& writer : writers) {
      QVERIFY(writer->waitForFinished(60000));
      QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
      QVERIFY2(writer->exitCode() == 0, writer->readAllStandardError().constData());
    }
    expected.sort();
    const QByteArray after = ReadFile(path);
    QCOMPARE(PointsOf(after), expected);
    QCOMPARE(after.count("Pouzit="), 1);
    QCOMPARE(WithoutWrittenLines(after), OtherLines);
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("nastaveni.ini")});
  }

  // Another writer (here this test) holds the file past the time-out.
  void aWriterThatCannotTakeItsTurnWritesNothing() {
    const QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nastaveni.ini"));
    WriteFile(path, OtherLines);
    const int held = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

    const auto writer = StartZetl(dir.path(), {"calibrate", "add", "7MHz", "88"});
    QVERIFY(writer->waitForFinished(20000));
    ::close(held);
    QCOMPARE(writer->exitCode(), SettingsNotWritten);
    const QString error = QString::fromUtf8(writer->readAllStandardError());
    QVERIFY2(error.startsWith("zetl: ") && error.count(u'\n') == 1, qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("another ZETL process held the file")),
             qPrintable(error));
    QCOMPARE(writer->readAllStandardOutput(), QByteArray());
    QCOMPARE(ReadFile(path), OtherLines);
  }
};

QTEST_GUILESS_MAIN(TConcurrentWritersTest)
#include "concurrent_writers_test.moc"
