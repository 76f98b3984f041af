// Port settings applied while a port is held take effect at the next Calculate, with the
// real zetl-sim standing in for the tuning processor on each port.
#include <QtTest>

#include "simulator_process.h"
#include "window_state.h"

namespace {

const QString Marker = QStringLiteral(
    "0xFF  in: 4 8 16 32 64 128 256 512 pF  switched: 1020 pF  line: 9600 8N1, no flow control");

QString SevenMegahertz(int baudRate) {
  return QStringLiteral("0x55  in: 4 16 64 256 pF  switched: 340 pF  line: %1 8N1, no flow control")
      .arg(baudRate);
}

QString TenMegahertz(int baudRate) {
  return QStringLiteral("0x2A  in: 8 32 128 pF  switched: 168 pF  line: %1 8N1, no flow control")
      .arg(baudRate);
}

}  // namespace

class TPortChangeTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // Edit2 "3" with 19200 Bd applied: "Nastavit procesor" still uses COM2 as the last
  // Calculate opened it; the next Calculate moves to COM3 at the new speed.
  void newPortAtTheNextCalculate() {
    TSimulatorProcess com2(Directory->FilePath(QStringLiteral("simA")));
    TSimulatorProcess com3(Directory->FilePath(QStringLiteral("simB")));
    QVERIFY(com2.Ready);
    QVERIFY(com3.Ready);
    WriteSettingsFile("[Zarizeni]\r\nCOM2=" + com2.Link.toLocal8Bit() +
                      "\r\nCOM3=" + com3.Link.toLocal8Bit() + "\r\n");
    Window = OpenWindow();

    QCOMPARE(Calculate("7"), QStringList());
    Enter(*Window, QStringLiteral("Edit2=3"));
    Enter(*Window, QStringLiteral("ComboBox3=19200"));
    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(Window->Loop.Parameters().PortNumber, 3);
    QCOMPARE(Window->Loop.Parameters().BaudRate, 19200);
    QCOMPARE(Press("Button4"), QStringList());
    QCOMPARE(com2.LinesThrough(SevenMegahertz(9600)), QStringList{SevenMegahertz(9600)});
    QCOMPARE(com2.LinesThrough(SevenMegahertz(9600)), QStringList{SevenMegahertz(9600)});

    QCOMPARE(Calculate("10"), QStringList());
    QCOMPARE(com3.LinesThrough(TenMegahertz(19200)), QStringList{TenMegahertz(19200)});
    QCOMPARE(Press("Button4"), QStringList());
    QCOMPARE(com3.LinesThrough(TenMegahertz(19200)), QStringList{TenMegahertz(19200)});

    Window.reset();  // releases COM3
    QCOMPARE(com2.LinesThroughMarker(), QStringList{Marker});
    QCOMPARE(com3.LinesThroughMarker(), QStringList{Marker});
  }

  // A stored speed that is no item of the selector is the line's speed until an apply sets
  // the one shown.
  void storedSpeedUntilApply() {
    TSimulatorProcess com2(Directory->FilePath(QStringLiteral("simA")));
    QVERIFY(com2.Ready);
    WriteSettingsFile("[PORT]\r\nRychlost=57600\r\n[Zarizeni]\r\nCOM2=" + com2.Link.toLocal8Bit() +
                      "\r\n");
    Window = OpenWindow();

    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(com2.LinesThrough(SevenMegahertz(57600)), QStringList{SevenMegahertz(57600)});
    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(com2.LinesThrough(SevenMegahertz(9600)), QStringList{SevenMegahertz(9600)});
  }

  // "Pamet" 2 is no automatic sending; the apply stores 0, which is no automatic sending
  // either. Only "Nastavit procesor" sends.
  void storedAutoSendTwo() {
    TSimulatorProcess com2(Directory->FilePath(QStringLiteral("simA")));
    QVERIFY(com2.Ready);
    WriteSettingsFile("[PORT]\r\nPamet=2\r\n[Zarizeni]\r\nCOM2=" + com2.Link.toLocal8Bit() +
                      "\r\n");
    Window = OpenWindow();

    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(Press("Button4"), QStringList());
    QCOMPARE(com2.LinesThrough(SevenMegahertz(9600)), QStringList{SevenMegahertz(9600)});
    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(Window->Loop.Parameters().AutoSend, 0);
    QCOMPARE(Calculate("10"), QStringList());
    Window.reset();
    QCOMPARE(com2.LinesThroughMarker(), QStringList{Marker});
  }
};

QTEST_MAIN(TPortChangeTest)
#include "port_change_test.moc"
