// The windows in English: their texts, the report and the byte of a calculation, the main
// window's fixed geometry, and every text within its control, in English and in Czech.
#include <unistd.h>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QtTest>
#include <cstdio>

#include "report_memo.h"
#include "seven_megahertz_report.h"
#include "tuning_window.h"
#include "window_fixture.h"
#include "window_language.h"

namespace {

// Every named control of the window where it stands; labels size themselves to their text,
// so only their place counts.
QMap<QString, QRect> Geometry(const QWidget& window) {
  QMap<QString, QRect> geometry{{QStringLiteral("window"), window.geometry()}};
  for (const QWidget* control : window.findChildren<QWidget*>()) {
    if (control->objectName().isEmpty() || control->isWindow()) continue;
    const bool label = qobject_cast<const QLabel*>(control) != nullptr;
    geometry.insert(control->objectName(),
                    label ? QRect(control->pos(), QSize()) : control->geometry());
  }
  return geometry;
}

QString Describe(const QWidget& control, const QString& text) {
  return QStringLiteral("%1 \"%2\"").arg(control.objectName(), text);
}

// What does not fit: a label that runs into another control or out of its parent, a button
// or a check box narrower than its text with its margins and indicator, a selector item
// wider than the selector's text field, a group title wider than its group.
QStringList Overflows(const QWidget& window, const QStringList& exempt) {
  QStringList faults;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisible()) continue;
    const QRect box(label->pos(), label->sizeHint());
    if (!label->parentWidget()->contentsRect().contains(box))
      faults << Describe(*label, label->text()) + " runs out of its parent";
    for (const QWidget* other :
         label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (other != label && other->isVisible() && other->geometry().intersects(box))
        faults << Describe(*label, label->text()) + " runs into " + other->objectName();
  }
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (button->sizeHint().width() > button->width() && !exempt.contains(button->objectName()))
      faults << Describe(*button, button->text()) + " is wider than its button";
  for (const QComboBox* combo : window.findChildren<QComboBox*>()) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    const int field =
        combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .width();
    for (int i = 0; i < combo->count(); ++i)
      if (combo->fontMetrics().horizontalAdvance(combo->itemText(i)) > field)
        faults << Describe(*combo, combo->itemText(i)) + " is wider than its selector";
  }
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
    // The title sits inside the frame, a few pixels in from either side.
    constexpr int TitleMargins = 2 * 8;
    if (group->fontMetrics().horizontalAdvance(group->title()) + TitleMargins > group->width())
      faults << Describe(*group, group->title()) + " is wider than its group";
  }
  return faults;
}

// What the code between construction and Text() writes to the process's standard error.
class TStandardErrorCapture {
 public:
  TStandardErrorCapture() : Saved(dup(STDERR_FILENO)) {
    QVERIFY(File.open());
    std::fflush(stderr);
    dup2(File.handle(), STDERR_FILENO);
  }
  ~TStandardErrorCapture() { Restore(); }
  QString Text() {
    Restore();
    File.seek(0);
    return QString::fromUtf8(File.readAll());
  }

 private:
  void Restore() {
    if (Saved < 0) return;
    std::fflush(stderr);
    dup2(Saved, STDERR_FILENO);
    close(Saved);
    Saved = -1;
  }
  int Saved;
  QTemporaryFile File;
};

// The report's 22 lines.
QStringList ReportLines(const QWidget& window) {
  const auto* memo = Find<TReportMemo>(window, "Memo1");
  QStringList lines;
  for (int i = 0; i < static_cast<int>(SevenMegahertzReport.size()); ++i) lines << memo->Line(i);
  return lines;
}

}  // namespace

class TEnglishWindowTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init() { TWindowTest::init(); }
  void cleanup() {
    TWindowTest::cleanup();
    zetl::app::UseWindowLanguage(zetl::TLanguage::Czech);
  }

  void showsEnglishTexts() {
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    Window = OpenWindow();
    QCOMPARE(Window->windowTitle(),
             QStringLiteral("ZETL Electronically tuned magnetic loop antenna"));
    QCOMPARE(Find<QPushButton>(*Window, "Button1")->text(),
             QStringLiteral("Calculate circuit capacitance"));
    QCOMPARE(Find<QGroupBox>(*Window, "GroupBox4")->title(), QStringLiteral("Capacitor bank"));
    QCOMPARE(Find<QLabel>(*Window, "Label1")->text(), QStringLiteral("Frequency:"));
    const auto* materials = Find<QComboBox>(*Window, "ComboBox1");
    QCOMPARE(materials->itemText(0), QStringLiteral("Copper"));
    QCOMPARE(materials->itemText(1), QStringLiteral("Aluminium"));

    const TTuningWindow* tuning = Window->OpenTuningWindow();
    QCOMPARE(tuning->windowTitle(), QStringLiteral("Tuning"));
    QCOMPARE(Find<QPushButton>(*tuning, "StepUp")->text(), QStringLiteral("+1 step"));
    QCOMPARE(Find<QCheckBox>(*tuning, "UseCalibration")->text(), QStringLiteral("Use calibration"));
    QCOMPARE(Find<QPushButton>(*tuning, "FindResonance")->text(), QStringLiteral("Find resonance"));
    QCOMPARE(Find<QLabel>(*tuning, "Readout")->text(),
             QStringLiteral("No frequency has been calculated yet."));
  }

  // A port that does not open: its box, the box's detail and the line on standard error are
  // all in the window's language.
  void portFailureReadsInOneLanguage_data() {
    QTest::addColumn<zetl::TLanguage>("language");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("cause");
    QTest::newRow("cs") << zetl::TLanguage::Czech << QStringLiteral("Port COM2 není k dispozici.")
                        << QStringLiteral("zařízení neexistuje");
    QTest::newRow("en") << zetl::TLanguage::English << QStringLiteral("Port COM2 is not available.")
                        << QStringLiteral("no such device");
  }
  void portFailureReadsInOneLanguage() {
    QFETCH(zetl::TLanguage, language);
    QFETCH(QString, headline);
    QFETCH(QString, cause);
    QVERIFY(zetl::app::UseWindowLanguage(language));
    const QString device = Directory->FilePath(QStringLiteral("no-such-port"));
    WriteSettingsFile("[Zarizeni]\nCOM2=" + device.toLocal8Bit() + "\n");
    Window = OpenWindow();
    EnterFrequency(QStringLiteral("7"));
    TStandardErrorCapture standardError;
    TBoxRecorder recorder;
    QTest::mouseClick(Find<QPushButton>(*Window, "Button1"), Qt::LeftButton);
    const QString detail = "COM2 (" + device + "): " + cause;
    QCOMPARE(recorder.Shown(), QStringList{headline + " / Zetl"});
    QCOMPARE(recorder.Details(), QStringList{detail});
    QCOMPARE(standardError.Text(), "zetl: " + detail + "\n");
  }

  // The same calculation gives the same numbers and the same byte: only the labels change.
  void calculatesTheSameInEnglish() {
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    Window = OpenWindow();
    // The port's box, as in Czech, in English.
    QCOMPARE(Calculate(QStringLiteral("7")),
             QStringList{QStringLiteral("Port COM2 is not available. / Zetl")});
    QCOMPARE(Ticks(), QStringLiteral("x.x.x.x."));  // 85, as in Czech
    const QStringList report = ReportLines(*Window);
    for (qsizetype i = 0; i < report.size(); ++i) {
      const QString& czech = SevenMegahertzReport[i];
      // The values start at the 29th character, after the padded label.
      const QString value = czech.size() > 28 ? czech.mid(28) : QString();
      QVERIFY2(
          report[i].endsWith(value == QStringLiteral("Měď") ? QStringLiteral("Copper") : value),
          qPrintable(report[i]));
      for (const QChar c : report[i]) QVERIFY2(c.unicode() < 128, qPrintable(report[i]));
    }
    QVERIFY(report != SevenMegahertzReport);
    const QString readout = Find<QLabel>(*Window->OpenTuningWindow(), "Readout")->text();
    QVERIFY2(readout.startsWith(QStringLiteral("Frequency: ")), qPrintable(readout));
  }

  // A loop without inductance is refused in English.
  void refusesALoopWithoutInductanceInEnglish() {
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    Window = OpenWindow();
    Calculate(QStringLiteral("7"));
    Find<QLineEdit>(*Window, "LabeledEdit1")->setText("2");   // 2 cm
    Find<QLineEdit>(*Window, "LabeledEdit2")->setText("40");  // 40 mm
    QCOMPARE(Press("Button2"), QStringList());
    const QStringList boxes = Calculate(QStringLiteral("7"));
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].startsWith(
                 QStringLiteral("A loop of 20 mm with a wire of 40 mm has no positive inductance")),
             qPrintable(boxes[0]));
  }

  // The calibration group's summaries and warnings, from the core's English tables.
  void saysTheCalibrationInEnglish() {
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    WriteSettingsFile("[Kalibrace]\r\n7030000=88\r\n14100000=95\r\nPouzit=1\r\n");
    Window = OpenWindow();
    const TTuningWindow* tuning = Window->OpenTuningWindow();
    QCOMPARE(Find<QLabel>(*tuning, "CalibrationStatus")->text(),
             QStringLiteral("The calibration is switched on but cannot be used; the step comes "
                            "from the model. The points contradict each other: a higher step "
                            "must give a lower frequency."));
    Window.reset();

    WriteSettingsFile("[Kalibrace]\r\n5971766=118\r\n4552980=203\r\n9363177=48\r\n7030000=88\r\n");
    Window = OpenWindow();
    const TTuningWindow* fitted = Window->OpenTuningWindow();
    const QString fit = Find<QLabel>(*fitted, "FitSummary")->text();
    QVERIFY2(fit.startsWith(QStringLiteral("L = ")) && fit.contains(QStringLiteral("fixed")),
             qPrintable(fit));
    const QString steps = Find<QLabel>(*fitted, "StepsSummary")->text();
    QVERIFY2(steps.startsWith(QStringLiteral("Steps (nominal -> fitted, pF): 4 -> ")),
             qPrintable(steps));
    QCOMPARE(Find<QTableView>(*fitted, "CalibrationPoints")
                 ->model()
                 ->headerData(3, Qt::Horizontal)
                 .toString(),
             QStringLiteral("Residual in steps"));
    Window.reset();

    // A calculation beyond the points, where the calibrated step leaves the model's.
    WriteSettingsFile("[Kalibrace]\r\n7030000=88\r\n14100000=15\r\nPouzit=1\r\n");
    Window = OpenWindow();
    Calculate(QStringLiteral("7"));
    const QString beyond = Find<QLabel>(*Window->OpenTuningWindow(), "CalibrationStatus")->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^Outside the measured span 7.030-14.10 MHz: the "
                                               "calibrated step 89 differs from the model's "
                                               "\\d+\\.$"))
                 .match(beyond)
                 .hasMatch(),
             qPrintable(beyond));
  }

  void keepsTheGeometryOfTheCzechWindow() {
    Window = OpenWindow();
    const QMap<QString, QRect> czech = Geometry(*Window);
    Window.reset();
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    Window = OpenWindow();
    const QMap<QString, QRect> english = Geometry(*Window);
    QCOMPARE(english.keys(), czech.keys());
    for (const QString& name : czech.keys()) QCOMPARE(english[name], czech[name]);
  }

  void everyTextFitsItsControl_data() {
    QTest::addColumn<zetl::TLanguage>("language");
    QTest::addColumn<QStringList>("exempt");
    // The layout gives the bank's three widest boxes, and the Czech automatic sending box,
    // less than their text and indicator ask for; it has always been so.
    const QStringList bank{"CheckBox7", "CheckBox8", "CheckBox9"};
    QTest::newRow("cs") << zetl::TLanguage::Czech << (bank + QStringList{"CheckBox10"});
    QTest::newRow("en") << zetl::TLanguage::English << bank;
  }
  void everyTextFitsItsControl() {
    QFETCH(zetl::TLanguage, language);
    QFETCH(QStringList, exempt);
    QVERIFY(zetl::app::UseWindowLanguage(language));
    Window = OpenWindow();
    const QStringList faults = Overflows(*Window, exempt);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }
};

QTEST_MAIN(TEnglishWindowTest)
#include "english_window_test.moc"
