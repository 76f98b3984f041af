// The serial link failing under the real window, on real pseudo-terminals: a device that
// vanishes or is replaced, a port that another program holds, a line that never drains.
// Whatever happens, each press comes back within a second, the results stay shown, the
// program goes on, and no descriptor is left behind.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <cerrno>
#include <iostream>
#include <string>

#include "Serial.h"
#include "message_loop.h"
#include "pty_device.h"
#include "pty_support.h"
#include "report_memo.h"
#include "window_fixture.h"

namespace {

using namespace std::chrono_literals;

const QString PortBox = QStringLiteral("Port COM2 není k dispozici. / Zetl");
constexpr qint64 PressLimitMs = 1000;  // generous: a press waits at most for a write time-out

// Another program holding the device with a lock on it, as programs that lock serial
// devices do. It lives in a child process until released.
class TLockingProgram {
 public:
  explicit TLockingProgram(const std::string& devicePath) {
    int ready[2];
    int release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    Pid = ::fork();
    if (Pid == 0) {  // only async-signal-safe calls from here on
      ::close(ready[0]);
      ::close(release[1]);
      const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
      const char locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
      [[maybe_unused]] ssize_t ignored = ::write(ready[1], &locked, 1);
      char any;
      ignored = ::read(release[0], &any, 1);  // returns when the parent lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    Release = release[1];
    char locked = 'n';
    Holding = ::read(ready[0], &locked, 1) == 1 && locked == 'y';
    ::close(ready[0]);
  }
  ~TLockingProgram() { Stop(); }
  TLockingProgram(const TLockingProgram&) = delete;
  TLockingProgram& operator=(const TLockingProgram&) = delete;

  void Stop() {
    if (Pid <= 0) return;
    ::close(Release);
    ::waitpid(Pid, nullptr, 0);
    Pid = -1;
  }

  bool Holding = false;

 private:
  pid_t Pid = -1;
  int Release = -1;
};

// A second copy of the program's port code in its own process: this test program started
// with --hold-port, which opens the port as the window does and keeps it until its standard
// input closes.
class TSecondCopy {
 public:
  explicit TSecondCopy(const QString& devicePath) {
    Process.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--hold-port"), devicePath});
    Holding = Process.waitForReadyRead(5000) && Process.readLine().trimmed() == "held";
  }
  ~TSecondCopy() { Stop(); }

  void Stop() {
    Process.closeWriteChannel();
    if (!Process.waitForFinished(5000)) Process.kill();
  }

  bool Holding = false;

 private:
  QProcess Process;
};

int HoldPort(const char* devicePath) {
  try {
    TSerial port(2, 9600, devicePath);
    std::cout << "held" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
  } catch (const TSerialException& error) {
    std::cout << error.what() << std::endl;
    return 1;
  }
}

struct TPress {
  QStringList Boxes;
  QStringList Details;
  qint64 Milliseconds = 0;
  TRun Run = TRun::Done;
};

enum class TVanish { MasterClosed, LinkRemoved, LinkToRegularFile, LinkToFifo, LinkToDevNull };

}  // namespace

class TSerialFaultsTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<zetl::sim::PtyDevice> Pty;

  // COM2 is reached through this link, which the tests remove or point elsewhere.
  QString LinkPath() const { return Directory->FilePath(QStringLiteral("com2")); }
  void PointLinkAt(const QString& target) const {
    QFile::remove(LinkPath());
    QVERIFY(QFile::link(target, LinkPath()));
  }

  void OpenWindowOnCom2() {
    PointLinkAt(QString::fromStdString(Pty->SlavePath()));
    WriteSettingsFile("[Zarizeni]\nCOM2=" + LinkPath().toLocal8Bit() + "\n");
    Window = OpenWindow();
  }

  // Clicks a button inside the message loop, answering every box, and times it.
  TPress Press(const char* button) {
    TBoxRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    TPress press;
    press.Run = RunInMessageLoop(
        [&] { QTest::mouseClick(Find<QPushButton>(*Window, button), Qt::LeftButton); });
    press.Milliseconds = clock.elapsed();
    press.Boxes = recorder.Shown();
    press.Details = recorder.Details();
    return press;
  }

  // Enters the frequency and presses Calculate, timed as Press times it.
  TPress Calculate(const QString& entry) {
    EnterFrequency(entry);
    return Press("Button1");
  }

  std::vector<uint8_t> Received() const { return zetl::test::ReadUntilQuiet(Pty->Master()); }

 private slots:
  void init() {
    TWindowTest::init();
    Pty = std::make_unique<zetl::sim::PtyDevice>();
  }
  void cleanup() {
    Window.reset();
    Pty.reset();
    TWindowTest::cleanup();
  }

  // The device goes away, or something else takes its name, while the window holds the
  // port. Set processor reports the line's error with its cause, or still reaches the old
  // terminal; the next Calculate shows its results and the port error with the device and
  // why; nothing waits.
  void deviceVanishes_data() {
    QTest::addColumn<TVanish>("vanish");
    QTest::addColumn<bool>("heldPortStillWorks");
    QTest::addColumn<QString>("openCause");
    const QString gone = QStringLiteral("zařízení neexistuje");
    QTest::newRow("the far end closes") << TVanish::MasterClosed << false << QString();
    QTest::newRow("the device link is removed") << TVanish::LinkRemoved << true << gone;
    QTest::newRow("a regular file in its place") << TVanish::LinkToRegularFile << true << QString();
    QTest::newRow("a FIFO nobody reads in its place") << TVanish::LinkToFifo << true << QString();
    QTest::newRow("/dev/null in its place") << TVanish::LinkToDevNull << true << QString();
  }
  void deviceVanishes() {
    QFETCH(TVanish, vanish);
    QFETCH(bool, heldPortStillWorks);
    QFETCH(QString, openCause);
    OpenWindowOnCom2();
    QCOMPARE(Calculate("7").Boxes, QStringList());
    QCOMPARE(Received(), std::vector<uint8_t>{0x55});

    const QString other = Directory->FilePath(QStringLiteral("other"));
    switch (vanish) {
      case TVanish::MasterClosed:
        Pty->CloseMaster();
        break;
      case TVanish::LinkRemoved:
        QVERIFY(QFile::remove(LinkPath()));
        break;
      case TVanish::LinkToRegularFile:
        QVERIFY(QFile(other).open(QIODevice::WriteOnly));
        PointLinkAt(other);
        break;
      case TVanish::LinkToFifo:
        QCOMPARE(::mkfifo(other.toLocal8Bit().constData(), 0600), 0);
        PointLinkAt(other);
        break;
      case TVanish::LinkToDevNull:
        PointLinkAt(QStringLiteral("/dev/null"));
        break;
    }

    const TPress setProcessor = Press("Button4");
    if (heldPortStillWorks) {
      QCOMPARE(setProcessor.Boxes, QStringList());
    } else {
      QCOMPARE(setProcessor.Boxes,
               QStringList{QStringLiteral("Zápis na port COM2 selhal / Chyba")});
      QCOMPARE(setProcessor.Details,
               QStringList{"COM2 (" + LinkPath() +
                           QStringLiteral("): chyba vstupu a výstupu; zařízení bylo odpojeno nebo "
                                          "jeho protějšek skončil")});
    }
    QCOMPARE(setProcessor.Run, TRun::Done);  // the program goes on
    QCOMPARE_LT(setProcessor.Milliseconds, PressLimitMs);
    if (heldPortStillWorks) QCOMPARE(Received(), std::vector<uint8_t>{0x55});

    for (const char* entry : {"10", "14"}) {
      const TPress press = Calculate(entry);
      QCOMPARE(press.Boxes, QStringList{PortBox});
      QVERIFY(press.Details.value(0).startsWith("COM2 (" + LinkPath() + "): "));
      if (!openCause.isEmpty()) QVERIFY(press.Details.value(0).endsWith(openCause));
      QCOMPARE_LT(press.Milliseconds, PressLimitMs);
      QVERIFY(Window->Loop.HeldPort() == nullptr);
    }
    QCOMPARE(Ticks(), QStringLiteral("x.x.x..."));  // 14 MHz: 4, 16 and 64 pF
    QVERIFY(Find<TReportMemo>(*Window, "Memo1")->Line(0).contains(QLatin1String("14000000 Hz")));

    if (vanish == TVanish::MasterClosed) return;  // that terminal is gone for good
    PointLinkAt(QString::fromStdString(Pty->SlavePath()));
    QCOMPARE(Calculate("30").Boxes, QStringList());
    QCOMPARE(Received(), std::vector<uint8_t>{0x04});
  }

  // Another program holds the device: the results are shown with the port error, and once
  // it lets go the next Calculate gets the port.
  void portHeldByAnotherProgram_data() {
    QTest::addColumn<bool>("secondCopy");
    QTest::newRow("a program that locks the device") << false;
    QTest::newRow("a second copy of this program") << true;
  }
  void portHeldByAnotherProgram() {
    QFETCH(bool, secondCopy);
    OpenWindowOnCom2();
    {
      std::unique_ptr<TLockingProgram> locking;
      std::unique_ptr<TSecondCopy> copy;
      if (secondCopy)
        copy = std::make_unique<TSecondCopy>(QString::fromStdString(Pty->SlavePath()));
      else
        locking = std::make_unique<TLockingProgram>(Pty->SlavePath());
      QVERIFY(secondCopy ? copy->Holding : locking->Holding);

      const TPress press = Calculate("7");
      QCOMPARE(press.Boxes, QStringList{PortBox});
      QCOMPARE(press.Details,
               QStringList{"COM2 (" + LinkPath() + QStringLiteral("): obsazeno jiným programem")});
      QCOMPARE_LT(press.Milliseconds, PressLimitMs);
      QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));
      QVERIFY(Window->Loop.HeldPort() == nullptr);
      QVERIFY(Received().empty());
    }
    QCOMPARE(Calculate("7").Boxes, QStringList());
    QCOMPARE(Received(), std::vector<uint8_t>{0x55});
  }

  // Nobody reads the line and its buffer is full: every press gives up on its byte after
  // the write time-out, unreported, and the byte never goes out later either.
  void deviceThatNeverDrains() {
    // Raw first: a later change of the line settings out of canonical mode would free room.
    termios raw{};
    QCOMPARE(::tcgetattr(Pty->Slave(), &raw), 0);
    ::cfmakeraw(&raw);
    QCOMPARE(::tcsetattr(Pty->Slave(), TCSANOW, &raw), 0);
    const int filler = ::open(Pty->SlavePath().c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    QVERIFY(filler >= 0);
    size_t filled = 0;
    const char x = 'x';
    while (::write(filler, &x, 1) == 1) ++filled;
    QCOMPARE(errno, EAGAIN);
    OpenWindowOnCom2();

    for (int i = 0; i < 5; ++i) {
      for (const char* button : {"Button1", "Button4"}) {
        if (QLatin1String(button) == QLatin1String("Button1")) EnterFrequency(QStringLiteral("7"));
        const TPress press = Press(button);
        QCOMPARE(press.Boxes, QStringList());
        QCOMPARE(press.Run, TRun::Done);
        QCOMPARE_LT(press.Milliseconds, PressLimitMs);
      }
    }
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));

    QCOMPARE(Received().size(), filled);  // the filler alone
    QCOMPARE(Calculate("10").Boxes, QStringList());
    QCOMPARE(Received(), std::vector<uint8_t>{0x2A});
    ::close(filler);
  }

  // Successful sends, vanished devices, busy ports and lost bytes, many times over: the
  // window holds one descriptor for its port at most, and nothing more.
  void noDescriptorLeftBehind() {
    OpenWindowOnCom2();
    const auto round = [this] {
      QCOMPARE(Calculate("7").Boxes, QStringList());
      QCOMPARE(Press("Button4").Boxes, QStringList());
      QFile::remove(LinkPath());
      QCOMPARE(Calculate("10").Boxes, QStringList{PortBox});
      PointLinkAt(QString::fromStdString(Pty->SlavePath()));
      {
        TLockingProgram locking(Pty->SlavePath());
        QCOMPARE(Calculate("14").Boxes, QStringList{PortBox});
      }
      QCOMPARE(Calculate("30").Boxes, QStringList());
      QCOMPARE(Received().size(), 3u);
    };
    round();  // the first boxes and ports settle what Qt itself keeps open
    if (QTest::currentTestFailed()) return;
    const int descriptors = zetl::test::CountOpenDescriptors();
    for (int i = 0; i < 30 && !QTest::currentTestFailed(); ++i) round();
    QCOMPARE(zetl::test::CountOpenDescriptors(), descriptors);
  }
};

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hold-port") return HoldPort(argv[2]);
  QApplication app(argc, argv);
  TSerialFaultsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "serial_faults_test.moc"
