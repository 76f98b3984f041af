// The apply command through the operator's entries: what it takes over, what it refuses,
// what it saves and how, a settings file that cannot be written; and exit, which saves nothing.
#include <QtTest>

#include "file_fixtures.h"
#include "window_state.h"

namespace {

// Sets the immutable flag on a file or directory for as long as it lives: that stops the
// writes of root too.
class TImmutable {
 public:
  // Members are initialised in the order of their declaration, so Path is ready when the
  // initialiser of Set reads it. Path must stay declared before Set.
  explicit TImmutable(const QString& path)
      : Path(path.toStdString()), Set(zetl::testing::detail::SetImmutable(Path, true)) {}
  // The flag is cleared only if this object set it. Left on, it would keep the temporary files
  // from being deleted after the test.
  ~TImmutable() {
    if (Set) zetl::testing::detail::SetImmutable(Path, false);
  }
  // A copy would clear the flag in its destructor while the first object still relies on it.
  TImmutable(const TImmutable&) = delete;
  TImmutable& operator=(const TImmutable&) = delete;

  const std::string Path;
  // False when the system refused the flag, for example for lack of privileges; the caller must
  // check it before expecting a write to fail.
  const bool Set;
};

}  // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, which fills its table. The columns added there must match the QFETCH lines in name and
// type.
class TApplyAndExitTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // Rows start from the stored file (none when empty) and enter "control=value" in order.
  void entries_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("boxes");
    // The change is measured against the defaults, not against the stored file, so a row must
    // repeat the stored values that stay in effect, as the COM3 row does with port 5.
    QTest::addColumn<TFieldChange>("applied");
    QTest::addColumn<QByteArray>("saved");  // null: no file

    // 0.47 is not a whole number, so the diameter keeps its default, but the unit goes in together
    // with its factor. An antenna error does not end the apply: the file is still written.
    QTest::newRow("0.47 with m: the unit alone is taken")
        << QByteArray() << QStringList{"ComboBox5=m", "LabeledEdit1=0.47"}
        << QStringList{AntennaError} << TFieldChange([](zetl::TAntennaParameters& p) {
             p.LoopDiameterUnit = 0;
             p.LoopUnitFactor = 1.0;
           })
        << StoredFile({{"Prumer smycky jednotka", "0"}});

    // The port number is converted after the antenna values and before the rest. Its failure ends
    // the apply there: the numbers, units and material are in effect, while the speed and the
    // check box are not taken and nothing is saved.
    QTest::newRow("empty COM after good numbers")
        << QByteArray()
        << QStringList{"LabeledEdit2=6",   "ComboBox6=cm", "LabeledEdit3=12", "ComboBox7=nF",
                       "ComboBox1=Hliník", "Edit2=",       "ComboBox3=19200", "CheckBox10=clear"}
        << QStringList{"'' is not a valid integer value. / Zetl"}
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.WireDiameter = 6;
             p.WireDiameterUnit = 2;
             p.WireUnitFactor = 0.01;
             p.ParasiticCapacitance = 12;
             p.ParasiticCapacitanceUnit = 3;
             p.CapacitanceUnitFactor = 1e-09;
             p.Material = 1;
             SetAluminium(p);
           })
        << QByteArray();
    // A bad antenna number lets the apply go on, so the port error follows in a second box. The
    // units are taken regardless, but the material only along with good numbers, so Hliník has no
    // effect here.
    QTest::newRow("empty COM after a bad number")
        << QByteArray()
        << QStringList{"LabeledEdit1=", "ComboBox5=dm", "ComboBox1=Hliník", "Edit2="}
        << QStringList{AntennaError, "'' is not a valid integer value. / Zetl"}
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.LoopDiameterUnit = 1;
             p.LoopUnitFactor = 0.1;
           })
        << QByteArray();
    // The failed conversion leaves port 5 in place. The new diameter is in effect but not in the
    // file, because the save comes after the port number.
    QTest::newRow("COM as a name: the stored file stays as it was")
        << StoredFile({{"Port", "5"}}) << QStringList{"LabeledEdit1=120", "Edit2=COM3"}
        << QStringList{"'COM3' is not a valid integer value. / Zetl"}
        << TFieldChange([](zetl::TAntennaParameters& p) {
             p.LoopDiameter = 120;
             p.PortNumber = 5;
           })
        << StoredFile({{"Port", "5"}});

    QTest::newRow("leading blanks")
        << QByteArray() << QStringList{"LabeledEdit2= 6", "LabeledEdit3=  12", "Edit2= 3"}
        << QStringList() << TFieldChange([](zetl::TAntennaParameters& p) {
             p.WireDiameter = 6;
             p.ParasiticCapacitance = 12;
             p.PortNumber = 3;
           })
        << StoredFile({{"Prumer vodice", "6"}, {"Parazitni kapacita", "12"}, {"Port", "3"}});
    // Unlike a leading blank, a trailing one makes the number invalid. The save still runs, here
    // with nothing but defaults.
    QTest::newRow("trailing blank")
        << QByteArray() << QStringList{"LabeledEdit2=6 "} << QStringList{AntennaError}
        << TFieldChange([](zetl::TAntennaParameters&) {}) << StoredFile();
    // Hexadecimal is accepted: 0x2F is 2 * 16 + 15 = 47. That is the default diameter, so the
    // expected change is empty and the stored 120 is gone from the file.
    QTest::newRow("0x2F over a stored 120")
        << StoredFile({{"Prumer smycky", "120"}}) << QStringList{"LabeledEdit1=0x2F"}
        << QStringList() << TFieldChange([](zetl::TAntennaParameters&) {}) << StoredFile();
    // The apply checks only that a number can be read, not its range: zero and negative values go
    // into the parameters and the file as they are.
    QTest::newRow("zero, negative numbers and other port settings")
        << QByteArray()
        << QStringList{"LabeledEdit1=0", "LabeledEdit3=-5", "Edit2=-1", "ComboBox3=115200",
                       "CheckBox10=clear"}
        << QStringList() << TFieldChange([](zetl::TAntennaParameters& p) {
             p.LoopDiameter = 0;
             p.ParasiticCapacitance = -5;
             p.PortNumber = -1;
             p.BaudRate = 115200;
             p.AutoSend = 0;
           })
        << StoredFile({{"Prumer smycky", "0"},
                       {"Parazitni kapacita", "-5"},
                       {"Port", "-1"},
                       {"Rychlost", "115200"},
                       {"Pamet", "0"}});
  }
  void entries() {
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, boxes);
    QFETCH(TFieldChange, applied);
    QFETCH(QByteArray, saved);
    if (!stored.isEmpty()) WriteSettingsFile(stored);
    Window = OpenWindow();
    for (const QString& entry : entries) Enter(*Window, entry);

    QCOMPARE(Press("Button2"), boxes);
    QCOMPARE(Fields(Window->Loop.Parameters()), FieldsAfter(applied));
    QCOMPARE(FileBytes(QStringLiteral("nastaveni.ini")), saved);
    // A null QByteArray equals an empty one, so the comparison above cannot tell an empty file
    // from none; this one can.
    QCOMPARE(QFile::exists(QStringLiteral("nastaveni.ini")), !saved.isNull());
    // The controls go on showing what the operator entered.
    for (const QString& entry : entries)
      QCOMPARE(ShownIn(*Window, entry.section(u'=', 0, 0)), entry.section(u'=', 1));
  }

  // The save changes the twelve values in place and adds what is missing; comments, blank
  // lines, other keys and sections, and the file's line ends stay.
  void saveKeepsTheRestOfAHandMadeFile() {
    // The literals are split after \xF8 and \x9A because a hex escape takes in every hex digit
    // that follows, and the next letter is an e. These single bytes are not valid UTF-8, so a save
    // that passed the file through UTF-8 would change them.
    WriteSettingsFile(
        "; Smy\xE8ka na st\xF8"
        "e\x9A"
        "e\n"
        "[Zarizeni]\n"
        "COM2=/dev/ttyUSB0\n"
        "\n"
        "[PORT]\n"
        "Port = 4\n"
        "; 19200 is the fastest the relay board takes\n"
        "Rychlost=19200\n"
        "Poznamka=north wall\n"
        "\n"
        "[Antena]\n"
        "Prumer smycky=80\n"
        "Prumer vodice=22\n"
        "Prumer vodice jednotka=3\n"
        "Material=1\n"
        "\n"
        "[Ladici cast]\n"
        "Parazitni kapacita=15\n"
        "Parazitni kapacita jednotka=4\n"
        "[Jine]\n"
        "klic=hodnota\n");
    Window = OpenWindow();
    Enter(*Window, QStringLiteral("LabeledEdit1=95"));
    QCOMPARE(Press("Button2"), QStringList());
    // Eight of the twelve values are in the file and only the diameter changes, from 80 to 95. The
    // other four are added: Pamet and the loop unit at the end of their sections, ahead of the
    // blank line, and the two frequency limits in a new section at the end of the file. "Port = 4"
    // keeps its spacing.
    QCOMPARE(FileBytes(QStringLiteral("nastaveni.ini")),
             QByteArray("; Smy\xE8ka na st\xF8"
                        "e\x9A"
                        "e\n"
                        "[Zarizeni]\n"
                        "COM2=/dev/ttyUSB0\n"
                        "\n"
                        "[PORT]\n"
                        "Port = 4\n"
                        "; 19200 is the fastest the relay board takes\n"
                        "Rychlost=19200\n"
                        "Poznamka=north wall\n"
                        "Pamet=1\n"
                        "\n"
                        "[Antena]\n"
                        "Prumer smycky=95\n"
                        "Prumer vodice=22\n"
                        "Prumer vodice jednotka=3\n"
                        "Material=1\n"
                        "Prumer smycky jednotka=2\n"
                        "\n"
                        "[Ladici cast]\n"
                        "Parazitni kapacita=15\n"
                        "Parazitni kapacita jednotka=4\n"
                        "[Jine]\n"
                        "klic=hodnota\n"
                        "[Meze frekvence]\n"
                        "Horn\xED kmitocet=30000000\n"
                        "Dolni kmitocet=30\n"));
  }

  // A save that the system refuses: the error is shown, what was applied stays in effect,
  // and nothing of the file changes.
  void refusedSave_data() {
    // Picks what gets the flag. With no file yet there is nothing to flag but the directory, which
    // then refuses to have the file created.
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("read-only file") << false << StoredFile({{"Port", "3"}});
    QTest::newRow("read-only directory, no file yet") << true << QByteArray();
  }
  void refusedSave() {
    QFETCH(bool, directory);
    QFETCH(QByteArray, stored);
    if (!stored.isNull()) WriteSettingsFile(stored);
    // Taken before the window opens, so that a temporary file left behind by the failed save would
    // show up in the last comparison.
    const QStringList files = FilesInCurrentDirectory();
    Window = OpenWindow();
    Enter(*Window, QStringLiteral("LabeledEdit1=120"));
    Enter(*Window, QStringLiteral("Edit2=5"));

    const QString path = QDir::currentPath() + QStringLiteral("/nastaveni.ini");
    // Set only after the settings file is written and the window has read it, since the flag would
    // stop the test's own write too. It holds until the function returns, so the comparisons below
    // still run under it.
    const TImmutable readOnly(directory ? QDir::currentPath() : path);
    if (!readOnly.Set) QSKIP("the immutable flag cannot be set here");
    QCOMPARE(Press("Button2"), QStringList{"Unable to write to " + path + ". / Zetl"});
    QCOMPARE(Fields(Window->Loop.Parameters()), FieldsAfter([](zetl::TAntennaParameters& p) {
               p.LoopDiameter = 120;
               p.PortNumber = 5;
             }));
    QCOMPARE(FileBytes(path), stored);
    QCOMPARE(FilesInCurrentDirectory(), files);
  }

  // "Ukončit program" ends the message loop as closing the window does; what the controls
  // show without an apply is lost.
  void exitSavesNothing_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("file of an earlier apply") << StoredFile({{"Port", "3"}});
  }
  void exitSavesNothing() {
    QFETCH(QByteArray, stored);
    if (!stored.isNull()) WriteSettingsFile(stored);
    Window = OpenWindow();
    for (const char* entry : {"LabeledEdit1=120", "ComboBox5=m", "Edit2=5", "ComboBox3=115200",
                              "CheckBox10=clear", "ComboBox1=Hliník"})
      Enter(*Window, QString::fromUtf8(entry));

    // The click is queued so that it arrives once exec() is running. Quitting before the loop has
    // started has no effect, and exec() would then wait for the timer below.
    QTimer::singleShot(0, Window.get(), [this] {
      QTest::mouseClick(Find<QPushButton>(*Window, "Button5"), Qt::LeftButton);
    });
    QTimer stuck;  // ends a loop that the exit did not end, so the test fails instead of hanging
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, &stuck, [] { QCoreApplication::exit(1); });
    stuck.start(10000);
    // The code tells the two endings apart: 0 comes from the exit button, 1 from the timer after
    // 10 seconds.
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!Window->isVisible());
    QCOMPARE(FileBytes(QStringLiteral("nastaveni.ini")), stored);
    QCOMPARE(FilesInCurrentDirectory(),
             stored.isNull() ? QStringList() : QStringList{"nastaveni.ini"});
  }
};

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included below it;
// without that its meta-object would be missing at link time.
QTEST_MAIN(TApplyAndExitTest)
#include "apply_and_exit_test.moc"
