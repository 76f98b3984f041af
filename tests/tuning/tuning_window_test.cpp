// The "Ladění" window beside the real main window: the readout after Calculate, trimming
// with zetl-sim receiving each byte, a port that fails during a trim, the calibration from
// the operator's points to the calibrated byte on the line, and the settings file kept.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>
#include <algorithm>
#include <cmath>

#include "report_memo.h"
#include "simulator_process.h"
#include "tab_pages.h"
#include "tuning_window.h"
#include "window_fixture.h"

class TTuningWindowTest : public TWindowTest {
  Q_OBJECT

  std::unique_ptr<TSimulatorProcess> Simulator;

  QString DevicePath() const { return Directory->FilePath(QStringLiteral("sim")); }

  void OpenWindowWithSimulator(const QByteArray& moreSettings = {}) {
    Simulator = std::make_unique<TSimulatorProcess>(DevicePath());
    QVERIFY(Simulator->Ready);
    WriteSettingsFile(moreSettings + "[Zarizeni]\r\nCOM2=" + DevicePath().toLocal8Bit() + "\r\n");
    Window = OpenWindow();
  }

  TTuningWindow* Tuning() {
    if (Window->TuningWindow() == nullptr || !Window->TuningWindow()->isActiveWindow()) {
      Window->activateWindow();  // F2 is the main window's key
      if (!QTest::qWaitForWindowActive(Window.get())) qWarning("the window did not become active");
      QTest::keyClick(Window.get(), Qt::Key_F2);
      if (Window->TuningWindow() == nullptr) qFatal("F2 opened no tuning window");
      if (!QTest::qWaitForWindowActive(Window->TuningWindow()))
        qWarning("the tuning window did not become active");
    }
    return Window->TuningWindow();
  }

  QString Shown(const char* label) { return Find<QLabel>(*Tuning(), label)->text(); }

  QTableView* PointsView() { return Find<QTableView>(*Tuning(), "CalibrationPoints"); }
  QString Cell(int row, int column) {
    return PointsView()->model()->index(row, column).data().toString();
  }

  // Calculates khz, trims by steps and stores the point, as the operator does.
  void StorePointAt(int khz, int steps = 0) {
    Calculate(QString::number(khz), QStringLiteral("kHz"));
    for (int i = 0; i < std::abs(steps); ++i) PressInTuning(steps > 0 ? "StepUp" : "StepDown");
    PressInTuning("StorePoint");
  }

  // Clicks a button of the tuning window; returns the boxes shown on the way.
  QStringList PressInTuning(const char* button) {
    TBoxRecorder recorder;
    QTest::mouseClick(Reveal(Find<QPushButton>(*Tuning(), button)), Qt::LeftButton);
    return recorder.Shown();
  }

 private slots:
  void cleanup() {
    TWindowTest::cleanup();
    Simulator.reset();
  }

  void opensByF2AndByTheReportsMenu() {
    Window = OpenWindow();
    QVERIFY(Window->TuningWindow() == nullptr);
    auto* memo = Find<TReportMemo>(*Window, "Memo1");
    QTimer::singleShot(0, [] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      QCOMPARE(menu->actions().last()->text(), QStringLiteral("Ladění…"));
      menu->actions().last()->trigger();
      menu->close();
    });
    emit memo->customContextMenuRequested(QPoint(10, 10));
    QVERIFY(Window->TuningWindow() != nullptr);
    QTRY_VERIFY(Window->TuningWindow()->isVisible());
    QCOMPARE(Window->TuningWindow()->windowTitle(), QStringLiteral("Ladění"));
    QVERIFY(Window->TuningWindow()->parent() == nullptr);  // a window of its own
    QCOMPARE(Tuning(), Window->TuningWindow());            // F2 shows the same one
    QCOMPARE(Shown("Readout"), QStringLiteral("Zatím nebyl vypočítán žádný kmitočet."));
  }

  void readoutFollowsEveryAcceptedCalculation() {
    Window = OpenWindow();
    Tuning();
    QCOMPARE(Calculate("7"), QStringList{QStringLiteral("Port COM2 není k dispozici. / Zetl")});
    QVERIFY(Shown("Readout").contains(QStringLiteral("Rezonance: 7 036.14 kHz\n")));
    QVERIFY(Shown("Readout").contains(QStringLiteral("Nejbližší krok: 86 (6 995.11 kHz)")));
    QCOMPARE(Shown("Warnings"), QStringLiteral("Rezonance je mimo šířku pásma."));
    Find<QSpinBox>(*Tuning(), "Power")->setValue(25);
    QVERIFY(Shown("Readout").contains(QStringLiteral("1 150 V při 25 W")));

    // Below the bank's range: the step at 255 resonates above it; a refused entry keeps it.
    Calculate("3000", QStringLiteral("kHz"));
    QVERIFY(Shown("Readout").contains(QStringLiteral("Kmitočet: 3 000.00 kHz")));
    QVERIFY(Shown("Warnings").contains(QStringLiteral("Kmitočet je mimo rozsah banky")));
    Calculate("x");
    QVERIFY(Shown("Readout").contains(QStringLiteral("Kmitočet: 3 000.00 kHz")));
  }

  // Byte 0 with no base capacitance gives no resonance, so no bandwidth warning: the bank's
  // range stays among the figures, and only a real warning is red.
  void byteWithoutResonanceKeepsTheRangeAmongTheFigures() {
    Window = OpenWindow();
    Calculate("30");
    for (int i = 0; i < 8 && Window->Loop.Parameters().ControlByte > 0; ++i)
      PressInTuning("StepDown");
    QCOMPARE(Window->Loop.Parameters().ControlByte, 0);
    QVERIFY(Shown("Readout").contains(QStringLiteral("Rezonance: žádná")));
    QVERIFY(Shown("Readout").contains(QStringLiteral("Rozsah banky: ")));
    QVERIFY(!Shown("Warnings").contains(QStringLiteral("Rozsah banky")));
  }

  // Beside the main window where there is room, and never off the screen that holds it.
  void opensOnTheMainWindowsScreen() {
    Window = OpenWindow();
    const QRect screen = Window->screen()->availableGeometry();
    Window->move(screen.right() - Window->frameGeometry().width() - 20, screen.top() + 10);
    const QRect frame = Tuning()->frameGeometry();
    QVERIFY2(screen.contains(frame.topLeft()), qPrintable(QDebug::toString(frame)));
    QVERIFY2(frame.right() <= screen.right(), qPrintable(QDebug::toString(frame)));
  }

  void trimmingSendsEachByte() {
    OpenWindowWithSimulator();
    QCOMPARE(Calculate("7"), QStringList());
    QCOMPARE(Simulator->NextByte(5000), 0x55);
    QCOMPARE(PressInTuning("StepUp"), QStringList());
    QCOMPARE(Simulator->NextByte(5000), 86);
    QCOMPARE(Ticks(), QStringLiteral(".xx.x.x."));
    QVERIFY(Shown("Readout").contains(QStringLiteral("(krok 86)")));
    QTest::keyClick(Find<QLabel>(*Tuning(), "Readout"), Qt::Key_Minus);
    QCOMPARE(Simulator->NextByte(5000), 85);
    QTest::keyClick(Find<QLabel>(*Tuning(), "Readout"), Qt::Key_Plus);
    QCOMPARE(Simulator->NextByte(5000), 86);
    QCOMPARE(PressInTuning("StepDown"), QStringList());
    QCOMPARE(Simulator->NextByte(5000), 85);
    QCOMPARE(PressInTuning("Nearest"), QStringList());
    QCOMPARE(Simulator->NextByte(5000), 86);
    QCOMPARE(Window->Loop.Parameters().ControlByte, 86);
    QCOMPARE(Shown("TrimStatus"), QStringLiteral("Odeslán krok 86."));
  }

  void trimStaysWithinTheBank() {
    // The base capacitance alone is more than the loop needs: byte 0.
    OpenWindowWithSimulator("[Ladici cast]\r\nParazitni kapacita=1000\r\n");
    Calculate("7");
    QCOMPARE(Simulator->NextByte(5000), 0);
    PressInTuning("StepDown");
    QCOMPARE(Simulator->NextByte(5000), 0);
    QCOMPARE(Window->Loop.Parameters().ControlByte, 0);
  }

  // The trim shows the port's error in its own window, and the program goes on.
  void portErrorDuringATrimLeavesTheProgramRunning() {
    WriteSettingsFile("[Zarizeni]\r\nCOM2=/dev/zetl-no-such-tty\r\n");
    Window = OpenWindow();
    Calculate("7");
    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QCOMPARE(PressInTuning("StepUp"), QStringList());
    QCOMPARE(Shown("TrimStatus"), QStringLiteral("Port COM2 není k dispozici."));
    QCOMPARE(Ticks(), QStringLiteral(".xx.x.x."));  // the byte is set all the same
    QTest::qWait(50);
    QVERIFY(quitting.isEmpty());
    QVERIFY(Window->isVisible());
    QVERIFY(Tuning()->isVisible());
  }

  // Calculate, trim to the best, store; twice. Switched on, a third frequency gets the
  // byte of the line through the two points, at the device; a restart keeps them; every
  // other byte of the settings file stays as it was.
  void calibrationFromTheOperatorsPoints() {
    const QByteArray stored =
        "; the loop on the balcony\r\n[PORT]\r\nPort=2\r\nRychlost=9600\r\nPamet=1\r\n"
        "[Antena]\r\nPrumer smycky=47\r\nPrumer smycky jednotka=2\r\n"
        "[Zarizeni]\r\nCOM2=" +
        DevicePath().toLocal8Bit() + "\r\n";
    Simulator = std::make_unique<TSimulatorProcess>(DevicePath());
    QVERIFY(Simulator->Ready);
    WriteSettingsFile(stored);
    Window = OpenWindow();

    Calculate("7");
    QCOMPARE(Simulator->NextByte(5000), 85);
    for (int i = 0; i < 3; ++i) PressInTuning("StepUp");
    PressInTuning("StorePoint");
    Calculate("14");
    const int byteAt14 = Window->Loop.Parameters().ControlByte - 2;
    for (int i = 0; i < 2; ++i) PressInTuning("StepDown");
    PressInTuning("StorePoint");
    QCOMPARE(Find<QTableView>(*Tuning(), "CalibrationPoints")->model()->rowCount(), 2);
    QTest::mouseClick(Reveal(Find<QCheckBox>(*Tuning(), "UseCalibration")), Qt::LeftButton);
    QVERIFY(Find<QLabel>(*Tuning(), "FitSummary")->text().startsWith(QStringLiteral("L = ")));

    // The line through (88 x 4 pF, 1/(2 pi 7 MHz)^2) and (byteAt14 x 4 pF, 1/(2 pi 14 MHz)^2).
    const auto y = [](double hz) { return 1 / (4 * M_PI * M_PI * hz * hz); };
    const double slope = (y(14e6) - y(7e6)) / ((byteAt14 - 88) * 4e-12);
    const double fixed = y(7e6) / slope - 88 * 4e-12;
    const int expected = static_cast<int>(std::floor((y(10e6) / slope - fixed) / 4e-12 + 0.5));
    while (Simulator->NextByte(300) >= 0) {
    }
    Calculate("10");
    QCOMPARE(Simulator->NextByte(5000), expected);
    QVERIFY(Find<QLabel>(*Tuning(), "Readout")
                ->text()
                .contains(QStringLiteral("Hodnoty podle kalibrace")));

    Window.reset();
    Window = OpenWindow();
    QCOMPARE(Find<QTableView>(*Tuning(), "CalibrationPoints")->model()->rowCount(), 2);
    QVERIFY(Find<QCheckBox>(*Tuning(), "UseCalibration")->isChecked());
    QFile file(QStringLiteral("nastaveni.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), stored + "[Kalibrace]\r\n7000000=88\r\n14000000=" +
                                 QByteArray::number(byteAt14) + "\r\nPouzit=1\r\n");
  }

  // Two points that contradict each other: each calculation sends the model's byte, and the
  // status line says so, with the stray lines of [Kalibrace].
  void calibrationSwitchedOnButUnusableIsSaid() {
    OpenWindowWithSimulator(
        "[Kalibrace]\r\n7030000=88\r\n14100000=95\r\n7100000 83\r\nPouzit=1\r\n");
    Calculate("7");
    QCOMPARE(Simulator->NextByte(5000), 85);  // the model's byte
    QCOMPARE(Shown("CalibrationStatus"),
             QStringLiteral("Kalibrace je zapnutá, ale nelze ji použít; krok se počítá z modelu. "
                            "Body si odporují: vyšší krok musí dát nižší kmitočet.\n"
                            "Nečitelné řádky v [Kalibrace] (ponechány): 7100000 83"));
  }

  // A typo point among three is left out and says so in its row; the other two still tune.
  void aTypoPointIsLeftOutAndTheOthersTune() {
    OpenWindowWithSimulator("[Kalibrace]\r\n7030000=88\r\n14100000=15\r\n2110=3\r\nPouzit=1\r\n");
    Calculate("7");
    QCOMPARE(Simulator->NextByte(5000), 89);  // the two points' line, not the model's 85
    const QAbstractItemModel* points = Find<QTableView>(*Tuning(), "CalibrationPoints")->model();
    QCOMPARE(points->index(0, 3).data().toString(),
             QStringLiteral("odporuje jiným bodům, vynechán"));
    QVERIFY(!points->index(1, 3).data().toString().contains(QStringLiteral("vynechán")));
    // The fit stands on the other two, whose span 7 MHz lies just below.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^Mimo změřený rozsah 7[.,]030–14[.,]10 MHz: "
                                          "kalibrovaný krok 89 se liší od kroku modelu \\d+\\.$"))
            .match(Shown("CalibrationStatus"))
            .hasMatch(),
        qPrintable(Shown("CalibrationStatus")));
  }

  // Each point's residual is in steps, signed, beside the points the fit leaves out; one
  // stored two steps off its neighbours lies further from the fit than they do.
  void theResidualsAreInSteps() {
    OpenWindowWithSimulator();
    for (int khz : {7000, 7100, 7200}) StorePointAt(khz);
    StorePointAt(7050, +2);
    QCOMPARE(PointsView()->model()->headerData(3, Qt::Horizontal).toString(),
             QStringLiteral("Odchylka v krocích"));
    const QRegularExpression steps(QStringLiteral("^[+-]\\d+[.,]\\d\\d$"));
    QList<double> residuals;
    for (int row = 0; row < 4; ++row) {
      const QString text = Cell(row, 3);
      QVERIFY2(steps.match(text).hasMatch(), qPrintable(text));
      residuals << std::abs(QString(text).replace(u',', u'.').toDouble());
    }
    // Rows by rising frequency: 7, 7.05 (the one off), 7.1, 7.2 MHz.
    for (int row : {0, 2, 3}) QVERIFY2(residuals[row] < residuals[1], qPrintable(Cell(row, 3)));
    QVERIFY(residuals[1] >= 0.5);
  }

  // Beyond the measured points the calibrated byte is an extrapolation: where it leaves the
  // model's, the status line says so while the last calculation lies there.
  void aByteBeyondThePointsSpanIsSaid() {
    OpenWindowWithSimulator("[Kalibrace]\r\n7030000=88\r\n14100000=15\r\n");
    Calculate("7");
    const int model = Window->Loop.Parameters().ControlByte;
    QVERIFY(Shown("CalibrationStatus").isEmpty());
    QTest::mouseClick(Reveal(Find<QCheckBox>(*Tuning(), "UseCalibration")), Qt::LeftButton);
    Calculate("7");
    const int calibrated = Window->Loop.Parameters().ControlByte;
    QVERIFY2(calibrated != model, "the points should move the byte at 7 MHz");
    const QRegularExpression outside(
        QStringLiteral("^Mimo změřený rozsah 7[.,]030–14[.,]10 MHz: kalibrovaný krok %1 se liší "
                       "od kroku modelu \\d+\\.$")
            .arg(calibrated));
    QVERIFY2(outside.match(Shown("CalibrationStatus")).hasMatch(),
             qPrintable(Shown("CalibrationStatus")));
    Calculate("10");
    QVERIFY2(Shown("CalibrationStatus").isEmpty(), qPrintable(Shown("CalibrationStatus")));
    Calculate("7");
    QVERIFY(!Shown("CalibrationStatus").isEmpty());
    QTest::mouseClick(Reveal(Find<QCheckBox>(*Tuning(), "UseCalibration")), Qt::LeftButton);
    QVERIFY2(Shown("CalibrationStatus").isEmpty(), qPrintable(Shown("CalibrationStatus")));
  }

  // Measured resonances list beside the points, marked as measured, as each one comes; Odebrat
  // removes the selected row of either kind, and their section's unreadable lines are named.
  void measuredResonancesListBesideThePointsAndAreRemoved() {
    OpenWindowWithSimulator(
        "[Kalibrace]\r\n7030000=88\r\n[Zmereno]\r\n88=7012345 250\r\n24=14100000 300\r\n"
        "bad=1\r\n");
    Tuning();
    QTableView* view = PointsView();
    Reveal(view);
    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 3);
    QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Druh"));
    QCOMPARE((QStringList{Cell(0, 4), Cell(1, 4), Cell(2, 4)}),
             (QStringList{"bod", "změřeno", "změřeno"}));
    QCOMPARE((QStringList{Cell(0, 1), Cell(1, 1), Cell(2, 1)}), (QStringList{"88", "24", "88"}));
    QCOMPARE(model->index(2, 0).data(Qt::UserRole).toLongLong(), 7012345);
    QVERIFY2(Shown("CalibrationStatus").contains(QStringLiteral("[Zmereno] (ponechány): bad")),
             qPrintable(Shown("CalibrationStatus")));

    // One more as a sweep stores it: listed at once.
    QVERIFY(Window->Loop.StoreMeasuredResonance({150, 5'500'000, 200}).Done());
    QTRY_COMPARE(model->rowCount(), 4);
    QCOMPARE(Cell(3, 1), QStringLiteral("150"));

    const QModelIndex measured = model->index(2, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(measured).center());
    PressInTuning("RemovePoint");
    QCOMPARE(model->rowCount(), 3);
    const QModelIndex point = model->index(0, 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(point).center());
    PressInTuning("RemovePoint");
    QCOMPARE(model->rowCount(), 2);
    QFile file(QStringLiteral("nastaveni.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(!stored.contains("\n88="));
    QVERIFY(!stored.contains("\n7030000="));
    QVERIFY(stored.contains("\n24=14100000 300\r\n"));
    QVERIFY(stored.contains("\nbad=1\r\n"));
  }

  // A file of 10,000 points lists every one; the selected point stays selected when a new
  // point moves it down a row, and is the one removed.
  void tenThousandPointsListAndTheSelectedOneIsRemoved() {
    QByteArray points = "[Kalibrace]\r\n";
    QList<qint64> frequencies;
    for (int i = 0; i < 10'000; ++i) {
      const qint64 hz = std::llround(4.2e6 * std::pow(30e6 / 4.2e6, i / 9'999.0));
      const double need = 1 / (4 * M_PI * M_PI * double(hz) * double(hz) * 1.55e-6) / 4e-12;
      points += QByteArray::number(hz) + '=' +
                QByteArray::number(std::clamp(std::lround(need) - 4, 0L, 255L)) + "\r\n";
      frequencies << hz;
    }
    OpenWindowWithSimulator(points);
    QTableView* view = PointsView();
    Reveal(view);
    const QAbstractItemModel* model = view->model();
    QCOMPARE(model->rowCount(), 10'000);
    for (int row : {0, 4'321, 9'999})
      QCOMPARE(model->index(row, 0).data(Qt::UserRole).toLongLong(), frequencies[row]);

    const QModelIndex chosen = model->index(4'321, 0);
    view->scrollTo(chosen);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(chosen).center());
    StorePointAt(3000);  // below every other: each row moves down one
    QCOMPARE(model->rowCount(), 10'001);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first().row(), 4'322);

    PressInTuning("RemovePoint");
    QCOMPARE(model->rowCount(), 10'000);
    QFile file(QStringLiteral("nastaveni.ini"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    QVERIFY(!stored.contains("\n" + QByteArray::number(frequencies[4'321]) + '='));
    QVERIFY(stored.contains("\n3000000="));
    QVERIFY(stored.contains("\n" + QByteArray::number(frequencies[4'322]) + '='));
  }

  void everyControlIsReachableByTab() {
    Window = OpenWindow();
    TTuningWindow* tuning = Tuning();
    QSet<QString> reached;
    QWidget* start = tuning->focusWidget() ? tuning->focusWidget() : tuning;
    QWidget* next = start;
    for (int i = 0; i < 200 && (i == 0 || next != start); ++i) {
      next = next->nextInFocusChain();
      if (next->focusPolicy() & Qt::TabFocus) reached << next->objectName();
    }
    for (const char* name :
         {"Readout", "Power", "StepDown", "StepUp", "Nearest", "CalibrationPoints", "StorePoint",
          "RemovePoint", "UseCalibration", "Follow", "RigAddress"})
      QVERIFY2(reached.contains(QLatin1String(name)), name);
    QCOMPARE(Find<QSpinBox>(*tuning, "Power")->accessibleName(), QStringLiteral("Výkon vysílače:"));
  }
};

QTEST_MAIN(TTuningWindowTest)
#include "tuning_window_test.moc"
