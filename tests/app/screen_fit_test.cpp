// The main window and the Ladění window together on a screen of the size ZETL_SCREEN names
// ("1366x768"), which the offscreen platform is configured to have: every control of both
// lies on the screen, on every page of the Ladění window, and no two overlap; at its smallest
// size the Ladění window's controls still do not overlap one another.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "search_plot.h"
#include "tuning_window.h"
#include "window_fixture.h"

namespace {

bool IsControl(const QWidget* widget) {
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return !label->text().isEmpty();
  return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
         qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
         qobject_cast<const QAbstractItemView*>(widget) ||
         qobject_cast<const QProgressBar*>(widget) || qobject_cast<const QTabBar*>(widget) ||
         qobject_cast<const TSearchPlot*>(widget);
}

struct TControl {
  const QWidget* Widget;
  QRect OnScreen;
};

// The visible controls of window, on the screen; the parts of a control (a spin box's edit, a
// table's header) are the control's own.
QList<TControl> Controls(const QWidget& window) {
  QList<TControl> controls;
  for (const QWidget* widget : window.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !IsControl(widget) || widget->size().isEmpty()) continue;
    bool part = false;
    for (const QWidget* up = widget->parentWidget(); up != &window && up; up = up->parentWidget())
      part = part || IsControl(up);
    if (!part) controls.append({widget, QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())});
  }
  return controls;
}

QString Name(const QWidget* widget) {
  return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className()) +
                                              u'"' + widget->accessibleName() + u'"'
                                        : widget->objectName();
}

}  // namespace

class TScreenFitTest : public TWindowTest {
  Q_OBJECT

  QRect Screen() const { return QGuiApplication::primaryScreen()->geometry(); }

  // Each control lies on the screen, and none overlaps another.
  void CheckPage(const QList<TControl>& controls, const QString& page) {
    for (const TControl& control : controls)
      QVERIFY2(Screen().contains(control.OnScreen),
               qPrintable(page + u' ' + Name(control.Widget) + u' ' +
                          QString::number(control.OnScreen.right()) + u',' +
                          QString::number(control.OnScreen.bottom())));
    for (qsizetype i = 0; i < controls.size(); ++i)
      for (qsizetype j = i + 1; j < controls.size(); ++j)
        QVERIFY2(!controls[i].OnScreen.intersects(controls[j].OnScreen),
                 qPrintable(page + u' ' + Name(controls[i].Widget) + " overlaps " +
                            Name(controls[j].Widget)));
  }

  // For each page of the Ladění window in turn, the controls of both windows, or of the Ladění
  // window alone.
  void CheckEveryPage(TTuningWindow& tuning, bool withMain) {
    auto* pages = Find<QTabWidget>(tuning, "TuningPages");
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      QCoreApplication::processEvents();
      QList<TControl> controls = Controls(tuning);
      if (withMain) {
        // The main window's own layout is fixed; only what the Ladění window covers counts.
        const QRect tuningFrame = tuning.frameGeometry();
        for (const TControl& control : Controls(*Window))
          QVERIFY2(!tuningFrame.intersects(control.OnScreen),
                   qPrintable(pages->tabText(page) + ": the Ladění window covers " +
                              Name(control.Widget)));
      }
      CheckPage(controls, pages->tabText(page));
    }
  }

 private slots:
  void screenIsTheOneConfigured() {
    const QString size = qEnvironmentVariable("ZETL_SCREEN");
    QCOMPARE(QString::number(Screen().width()) + u'x' + QString::number(Screen().height()), size);
  }

  void bothWindowsFitAndNothingOverlaps() {
    WriteSettingsFile(
        "[Kalibrace]\r\n7030000=88\r\n14100000=95\r\n[Zmereno]\r\n88=7012345 250\r\n");
    Window = OpenWindow();
    EnterFrequency(QStringLiteral("7"));
    Press("Button1");
    TTuningWindow* tuning = Window->OpenTuningWindow();
    QVERIFY(QTest::qWaitForWindowExposed(tuning));
    QVERIFY2(Screen().contains(Window->frameGeometry()), "the main window is off the screen");
    QVERIFY2(Screen().contains(tuning->frameGeometry()), "the Ladění window is off the screen");
    CheckEveryPage(*tuning, true);
    // Side by side, right of the main window, where there is room for it.
    QVERIFY(tuning->frameGeometry().left() > Window->frameGeometry().right());

    tuning->resize(tuning->minimumSizeHint());
    QCoreApplication::processEvents();
    CheckEveryPage(*tuning, false);
  }

  // F2 still opens it, on the tuning page.
  void f2OpensIt() {
    Window = OpenWindow();
    QTest::keyClick(Window.get(), Qt::Key_F2);
    QVERIFY(Window->TuningWindow() != nullptr);
    QCOMPARE(Find<QTabWidget>(*Window->TuningWindow(), "TuningPages")->currentIndex(), 0);
  }
};

QTEST_MAIN(TScreenFitTest)
#include "screen_fit_test.moc"
