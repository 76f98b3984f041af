// The start-up fill: what the window shows and the parameter set holds after reading the
// settings file, and what the first apply makes of stored values that no control can show.
#include <QtTest>

#include "window_state.h"

// The controls and the parameter set are compared separately, because after a load they can
// disagree: a selector can show only its own items, while the parameters hold whatever number the
// file gave.
class TStartupFillTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void withoutFile() {
    Window = OpenWindow();
    QCOMPARE(Shown(*Window), ShownAfter());
    QCOMPARE(Fields(Window->Loop.Parameters()), Fields(StartedWithoutFile()));
    // Start-up opens no port, even though a port number is already set.
    QVERIFY(Window->Loop.HeldPort() == nullptr);
    QCOMPARE(Ticks(), QStringLiteral("........"));
    QCOMPARE(FilesInCurrentDirectory(), QStringList());  // the load creates nothing
  }

  // Start-up from a stored file, then an apply that changes no control (unless a row says
  // otherwise): values that the controls cannot show hold until that apply replaces them.
  void storedValues_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("shown");
    // Both loaded and applied are changes against the defaults and do not build on each other. An
    // empty applied therefore means that the apply brought every field back to its default.
    QTest::addColumn<TFieldChange>("loaded");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<TFieldChange>("applied");
    QTest::addColumn<QByteArray>("saved");
    const TFieldChange none = [](zetl::TAntennaParameters&) {};

    const QByteArray everyKey = StoredFile({{"Port", "5"},
                                            {"Rychlost", "115200"},
                                            {"Pamet", "0"},
                                            {"Prumer smycky", "120"},
                                            {"Prumer smycky jednotka", "0"},
                                            {"Prumer vodice", "22"},
                                            {"Prumer vodice jednotka", "2"},
                                            {"Material", "1"},
                                            {"Parazitni kapacita", "35"},
                                            {"Parazitni kapacita jednotka", "3"},
                                            {"Horn\xED kmitocet", "29700000"},
                                            {"Dolni kmitocet", "1800000"}});
    // The file holds only the unit codes; the factors follow from them at load: 0 is m with 1.0, 2
    // is cm with 0.01 and 3 is nF with 1e-09. The row uses this change twice and expects its own
    // bytes back, since an apply without edits must lose nothing.
    const TFieldChange everyKeyLoaded = [](zetl::TAntennaParameters& p) {
      p.PortNumber = 5;
      p.BaudRate = 115200;
      p.AutoSend = 0;
      p.LoopDiameter = 120;
      p.LoopDiameterUnit = 0;
      p.LoopUnitFactor = 1.0;
      p.WireDiameter = 22;
      p.WireDiameterUnit = 2;
      p.WireUnitFactor = 0.01;
      p.Material = 1;
      SetAluminium(p);
      p.ParasiticCapacitance = 35;
      p.ParasiticCapacitanceUnit = 3;
      p.CapacitanceUnitFactor = 1e-09;
      // The row lists no control for the two frequency limits, so the apply has to carry the
      // loaded values through to the save.
      p.UpperFrequencyLimit = 29700000;
      p.LowerFrequencyLimit = 1800000;
    };
    QTest::newRow("every key, none the default")
        << everyKey
        << ShownAfter({{"LabeledEdit1", "120"},
                       {"ComboBox5", "m"},
                       {"LabeledEdit2", "22"},
                       {"ComboBox6", "cm"},
                       {"LabeledEdit3", "35"},
                       {"ComboBox7", "nF"},
                       {"ComboBox1", "Hliník"},
                       {"Edit2", "5"},
                       {"ComboBox3", "115200"},
                       {"CheckBox10", "clear"}})
        << everyKeyLoaded << QStringList() << QStringList() << everyKeyLoaded << everyKey;

    // The selector falls back to its default while the parameters keep 57600. The apply reads the
    // selector, so the stored speed is replaced although nobody touched the control.
    QTest::newRow("Rychlost 57600, no item of the selector")
        << StoredFile({{"Rychlost", "57600"}}) << ShownAfter()
        << TFieldChange([](zetl::TAntennaParameters& p) { p.BaudRate = 57600; }) << QStringList()
        << QStringList() << none << StoredFile();

    // Code 2 gets the same constants as code 1, and the selector shows Hliník for both. Only the
    // Material number tells them apart.
    const TFieldChange materialTwo = [](zetl::TAntennaParameters& p) {
      p.Material = 2;
      SetAluminium(p);
    };
    // 4.5 is not a whole number, so the apply skips the material along with the numbers. The 2
    // stays in effect and is written back.
    QTest::newRow("Material 2, apply with a bad number")
        << StoredFile({{"Material", "2"}}) << ShownAfter({{"ComboBox1", "Hliník"}}) << materialTwo
        << QStringList{"LabeledEdit2=4.5"} << QStringList{AntennaError} << materialTwo
        << StoredFile({{"Material", "2"}});
    // With good numbers the material is read from the selector, so 2 becomes 1; the constants stay
    // as they were.
    QTest::newRow("Material 2, apply with good numbers")
        << StoredFile({{"Material", "2"}}) << ShownAfter({{"ComboBox1", "Hliník"}}) << materialTwo
        << QStringList() << QStringList() << TFieldChange([](zetl::TAntennaParameters& p) {
             p.Material = 1;
             SetAluminium(p);
           })
        << StoredFile({{"Material", "1"}});

    // A code outside the table is kept as it is but gets the factor 0.0. The selector shows the
    // default unit, and the apply restores both code and factor from it.
    QTest::newRow("Prumer smycky jednotka 7, outside the table")
        << StoredFile({{"Prumer smycky jednotka", "7"}}) << ShownAfter()
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.LoopDiameterUnit = 7;
             p.LoopUnitFactor = 0.0;
           })
        << QStringList() << QStringList() << none << StoredFile();
    // The same for the capacitance, but with another unit chosen before the apply: the code and
    // the factor must both follow the selector, to 2 and 1e-06.
    QTest::newRow("Parazitni kapacita jednotka 5, outside the table")
        << StoredFile({{"Parazitni kapacita jednotka", "5"}}) << ShownAfter()
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.ParasiticCapacitanceUnit = 5;
             p.CapacitanceUnitFactor = 0.0;
           })
        << QStringList{"ComboBox7=uF"} << QStringList()
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.ParasiticCapacitanceUnit = 2;
             p.CapacitanceUnitFactor = 1e-06;
           })
        << StoredFile({{"Parazitni kapacita jednotka", "2"}});

    // The box is clear for 2, and a clear box is applied as 0, so the stored 2 does not outlive
    // the first apply.
    QTest::newRow("Pamet 2") << StoredFile({{"Pamet", "2"}})
                             << ShownAfter({{"CheckBox10", "clear"}})
                             << TFieldChange([](zetl::TAntennaParameters& p) { p.AutoSend = 2; })
                             << QStringList() << QStringList()
                             << TFieldChange([](zetl::TAntennaParameters& p) { p.AutoSend = 0; })
                             << StoredFile({{"Pamet", "0"}});
  }
  void storedValues() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, shown);
    QFETCH(TFieldChange, loaded);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, boxes);
    QFETCH(TFieldChange, applied);
    QFETCH(QByteArray, saved);
    WriteSettingsFile(stored);
    Window = OpenWindow();
    // Compared before any entry is made, so that a fault in the load cannot be hidden by the
    // apply, which overwrites many of the same fields.
    QCOMPARE(Shown(*Window), shown);
    QCOMPARE(Fields(Window->Loop.Parameters()), FieldsAfter(loaded));

    for (const QString& entry : entries) Enter(*Window, entry);
    QCOMPARE(Press("Button2"), boxes);
    QCOMPARE(Fields(Window->Loop.Parameters()), FieldsAfter(applied));
    QCOMPARE(FileBytes(QStringLiteral("nastaveni.ini")), saved);
  }

  // The calculation takes the factor 0.0 of a unit outside the table until an apply sets
  // the unit the selector shows.
  void calculateBeforeApplyWithLoopUnitOutsideTable() {
    // COM2 is mapped to a path that does not exist, so the test reaches no real device and the
    // port step fails in a known way.
    WriteSettingsFile(StoredFile({{"Prumer smycky jednotka", "7"}}) + "[Zarizeni]\r\nCOM2=" +
                      Directory->FilePath("no-such-port").toLocal8Bit() + "\r\n");
    Window = OpenWindow();
    Enter(*Window, QStringLiteral("Edit1=7"));
    // The factor 0.0 turns the loop diameter into zero, whatever number is stored, and the
    // calculation ends in a division by zero before a control byte is set.
    QCOMPARE(Press("Button1"), QStringList{"Floating point division by zero. / Zetl"});
    QCOMPARE(Window->Loop.Parameters().ControlByte, 0);

    QCOMPARE(Press("Button2"), QStringList());
    QCOMPARE(Window->Loop.Parameters().LoopUnitFactor, 0.01);
    // Now the calculation goes through to the port step, which finds no device.
    QCOMPARE(Press("Button1"), QStringList{"Port COM2 není k dispozici. / Zetl"});
    // The byte is set before the port is tried, so it stands despite the error. 85 is 0x55, bits
    // 0, 2, 4 and 6: 4 + 16 + 64 + 256 = 340 pF switched in for 7 MHz.
    QCOMPARE(Window->Loop.Parameters().ControlByte, 85);
  }
};

QTEST_MAIN(TStartupFillTest)
#include "startup_fill_test.moc"
