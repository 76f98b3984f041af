// The Calculate command through real keys and clicks: the worked 7 MHz case, every way
// the entry can be refused, an arithmetic fault, and the byte on a real serial line.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "report_memo.h"
#include "seven_megahertz_report.h"
#include "window_fixture.h"

namespace {

const QString FrequencyBox =
    QStringLiteral("Byla zadána špatně hodnota frekvence / Chyba zadávání");
const QString PortBox = QStringLiteral("Port COM2 není k dispozici. / Zetl");

// The memo's 23rd line is never written.
const QStringList SevenMegahertzMemo = SevenMegahertzReport + QStringList{QString()};

// A pseudo-terminal standing in for the tuning processor's serial line.
class TPseudoTerminal {
 public:
  TPseudoTerminal() : Master(posix_openpt(O_RDWR | O_NOCTTY)) {
    if (Master >= 0 && grantpt(Master) == 0 && unlockpt(Master) == 0)
      SlavePath = QString::fromLocal8Bit(ptsname(Master));
  }
  ~TPseudoTerminal() {
    if (Master >= 0) close(Master);
  }
  QString SlavePath;

  // The bytes that arrived within the time-out.
  QByteArray Received(int timeoutMs) const {
    QByteArray bytes;
    pollfd waiting{Master, POLLIN, 0};
    while (poll(&waiting, 1, timeoutMs) > 0 && (waiting.revents & POLLIN)) {
      char buffer[64];
      const ssize_t n = read(Master, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.append(buffer, static_cast<qsizetype>(n));
      timeoutMs = 50;
    }
    return bytes;
  }

 private:
  int Master;
};

}  // namespace

class TCalculateCommandTest : public TWindowTest {
  Q_OBJECT

  // COM2 is a device that does not exist, so every port step ends with the port error.
  void OpenWithMissingPort() {
    WriteSettingsFile("[Zarizeni]\nCOM2=" + Directory->FilePath("no-such-port").toLocal8Bit() +
                      "\n");
    Window = OpenWindow();
  }

  QStringList Report() const {
    auto* memo = Find<TReportMemo>(*Window, "Memo1");
    QStringList lines;
    for (int i = 0; i < memo->LineCount(); ++i) lines << memo->Line(i);
    return lines;
  }

 private slots:
  void sevenMegahertz() {
    OpenWithMissingPort();
    QCOMPARE(Calculate("7"), QStringList{PortBox});
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));  // 4, 16, 64 and 256 pF
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
    QCOMPARE(Report(), SevenMegahertzMemo);
    QVERIFY(!Find<QCheckBox>(*Window, "CheckBox1")->isChecked());
    QVERIFY(Window->Loop.HeldPort() == nullptr);
  }

  void otherFrequencies_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("controlByte");
    QTest::newRow("10 MHz") << "10"
                            << "MHz" << 42;
    QTest::newRow("30 MHz, the upper limit") << "30"
                                             << "MHz" << 4;
    QTest::newRow("1 MHz, more than the whole bank") << "1"
                                                     << "MHz" << 255;
    QTest::newRow("leading spaces and a sign") << "  +7"
                                               << "MHz" << 85;
    QTest::newRow("7000 kHz") << "7000"
                              << "kHz" << 85;
    QTest::newRow("30 Hz, the lower limit") << "30"
                                            << "Hz" << 255;
  }
  void otherFrequencies() {
    QFETCH(QString, entry);
    QFETCH(QString, unit);
    QFETCH(int, controlByte);
    OpenWithMissingPort();
    QCOMPARE(Calculate(entry, unit), QStringList{PortBox});
    QCOMPARE(Window->Loop.Parameters().ControlByte, controlByte);
    for (int k = 0; k < 8; ++k)
      QCOMPARE(BankBoxes()[k]->isChecked(), ((controlByte >> k) & 1) == 1);
  }

  // After an accepted 7 MHz calculation, a refused entry changes nothing the operator sees.
  void refusedEntry_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("boxes");
    const QStringList frequencyError{FrequencyBox, PortBox};
    QTest::newRow("empty") << ""
                           << "MHz" << frequencyError;
    QTest::newRow("trailing space") << "7 "
                                    << "MHz" << frequencyError;
    QTest::newRow("letters") << "7x"
                             << "MHz" << frequencyError;
    QTest::newRow("negative") << "-7"
                              << "MHz" << frequencyError;
    QTest::newRow("above the upper limit") << "31"
                                           << "MHz" << frequencyError;
    QTest::newRow("below the lower limit") << "29"
                                           << "Hz" << frequencyError;
    QTest::newRow("decimal point")
        << "3.5"
        << "MHz" << QStringList{"'3.5' is not a valid integer value. / Zetl"};
    QTest::newRow("exponent") << "1e6"
                              << "Hz" << QStringList{"'1e6' is not a valid integer value. / Zetl"};
    QTest::newRow("beyond 32 bits")
        << "4294967296"
        << "Hz" << QStringList{"'4294967296' is not a valid integer value. / Zetl"};
  }
  void refusedEntry() {
    QFETCH(QString, entry);
    QFETCH(QString, unit);
    QFETCH(QStringList, boxes);
    OpenWithMissingPort();
    Calculate("7");
    const QStringList report = Report();

    QCOMPARE(Calculate(entry, unit), boxes);
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
    QCOMPARE(Report(), report);
  }

  // Every error box: error icon, one OK button, blocking the whole program, plain text.
  void errorBoxes() {
    OpenWithMissingPort();
    TBoxRecorder recorder;
    QTest::keyClicks(Find<QLineEdit>(*Window, "Edit1"), "x");
    QTest::mouseClick(Find<QPushButton>(*Window, "Button1"), Qt::LeftButton);
    QCOMPARE(recorder.Boxes.size(), 2);
    for (const TRecordedBox& box : recorder.Boxes) {
      QCOMPARE(box.Icon, QMessageBox::Critical);
      QCOMPARE(box.ButtonCount, 1);
      QCOMPARE(box.Modality, Qt::ApplicationModal);
      QCOMPARE(box.Format, Qt::PlainText);
    }
    // The control that had the focus has it again.
    QTRY_COMPARE(QApplication::focusWidget(), Find<QPushButton>(*Window, "Button1"));
  }

  // A loop diameter of 0 takes the logarithm of zero.
  void arithmeticFault() {
    OpenWithMissingPort();
    Calculate("7");
    const QStringList report = Report();
    auto* loopDiameter = Find<QLineEdit>(*Window, "LabeledEdit1");
    loopDiameter->setText("0");
    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(Window->Loop.Parameters().LoopDiameter, 0);

    QCOMPARE(Calculate("7"), QStringList{"Floating point division by zero. / Zetl"});
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
    QCOMPARE(Report(), report);
  }

  // A loop narrower than 0.72 times its wire has a negative inductance: the calculation
  // refuses it, naming both diameters, and sends nothing.
  void loopWithoutInductance() {
    OpenWithMissingPort();
    Calculate("7");
    const QStringList report = Report();
    Find<QLineEdit>(*Window, "LabeledEdit1")->setText("2");   // 2 cm
    Find<QLineEdit>(*Window, "LabeledEdit2")->setText("40");  // 40 mm
    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(
        Calculate("7"),
        QStringList{"Smyčka o průměru 20 mm s vodičem o průměru 40 mm nemá kladnou "
                    "indukčnost: průměr smyčky musí být větší než 0,72 průměru vodiče. / Zetl"});
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
    QCOMPARE(Report(), report);
  }

  // Enter or space on the focused button calculates, as a click does.
  void keyboardPress_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
  }
  void keyboardPress() {
    QFETCH(int, key);
    OpenWithMissingPort();
    QTest::keyClicks(Find<QLineEdit>(*Window, "Edit1"), "7");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* button = Find<QPushButton>(*Window, "Button1");
    QCOMPARE(QApplication::focusWidget(), button);
    TBoxRecorder recorder;
    QTest::keyClick(button, Qt::Key(key));
    QCOMPARE(recorder.Shown(), QStringList{PortBox});
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
  }

  // Every line of the report fits on one shown line of the report area.
  void reportLinesDoNotWrap() {
    OpenWithMissingPort();
    Calculate("7");
    auto* memo = Find<TReportMemo>(*Window, "Memo1");
    const int room =
        memo->viewport()->width() - 2 * static_cast<int>(memo->document()->documentMargin());
    for (const QString& line : Report())
      QVERIFY2(memo->fontMetrics().horizontalAdvance(line) <= room, qPrintable(line));
  }

  void bankBoxesIgnoreTheMouse() {
    OpenWithMissingPort();
    Calculate("7");
    auto* ticked = Find<QCheckBox>(*Window, "CheckBox2");
    auto* clear = Find<QCheckBox>(*Window, "CheckBox3");
    for (QCheckBox* box : {ticked, clear}) {
      const bool before = box->isChecked();
      QTest::mousePress(box, Qt::LeftButton);
      QVERIFY(QGuiApplication::overrideCursor() != nullptr);
      QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
      QTest::mouseRelease(box, Qt::LeftButton);
      QVERIFY(QGuiApplication::overrideCursor() == nullptr);
      QTest::mouseDClick(box, Qt::LeftButton);  // press, release, press, double click
      QTest::mouseRelease(box, Qt::LeftButton);
      QCOMPARE(box->isChecked(), before);
    }
    QVERIFY(QGuiApplication::overrideCursor() == nullptr);

    // Space toggles only what the focused box shows.
    clear->setFocus(Qt::TabFocusReason);
    QTest::keyClick(clear, Qt::Key_Space);
    QVERIFY(clear->isChecked());
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
    Calculate("7");
    QVERIFY(!clear->isChecked());

    auto* twoPicofarads = Find<QCheckBox>(*Window, "CheckBox1");
    QTest::mouseClick(twoPicofarads, Qt::LeftButton);
    QVERIFY(!twoPicofarads->isChecked());
    QVERIFY(!twoPicofarads->isEnabled());
  }

  // With a real serial line the worked case goes out as the byte 0x55, and no box is shown.
  void controlByteOnTheLine() {
    TPseudoTerminal line;
    QVERIFY(!line.SlavePath.isEmpty());
    WriteSettingsFile("[Zarizeni]\nCOM2=" + line.SlavePath.toLocal8Bit() + "\n");
    Window = OpenWindow();
    QCOMPARE(Calculate("7"), QStringList());
    QVERIFY(Window->Loop.HeldPort() != nullptr);
    QCOMPARE(line.Received(1000), QByteArray("\x55"));

    // "Nastavit procesor" sends the same byte again over the held port.
    QCOMPARE(Press("Button4"), QStringList());
    QCOMPARE(line.Received(1000), QByteArray("\x55"));
  }

  // With no port held the guarded send reports the missing port under "Chyba"; no crash.
  void setProcessorWithoutPort() {
    OpenWithMissingPort();
    QCOMPARE(Press("Button4"), QStringList{"Port COM2 není k dispozici / Chyba"});
  }
};

QTEST_MAIN(TCalculateCommandTest)
#include "calculate_command_test.moc"
