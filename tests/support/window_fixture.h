// What the window tests share: a temporary current directory, a settings file, a recorder
// that answers every error box, the real window, shown and active, and a base class that
// gives each test function its own directory and window and the operator's usual steps.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "ZETL_unit.h"

struct TRecordedBox {
  QString Text;
  QString Caption;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  Qt::TextFormat Format = Qt::AutoText;
  Qt::WindowModality Modality = Qt::NonModal;
  int ButtonCount = 0;
  QString Detail;  // the informative text below the text
};

// Answers each message box as soon as it is open, as an operator pressing OK would, and
// keeps what it showed.
class TBoxRecorder : public QObject {
 public:
  TBoxRecorder() {
    Timer.setInterval(5);
    connect(&Timer, &QTimer::timeout, this, &TBoxRecorder::AnswerOpenBox);
    Timer.start();
  }

  QList<TRecordedBox> Boxes;

  // "text" / "caption" pairs, for comparing with QCOMPARE.
  QStringList Shown() const {
    QStringList shown;
    for (const TRecordedBox& box : Boxes) shown << box.Text + " / " + box.Caption;
    return shown;
  }
  QStringList Details() const {
    QStringList details;
    for (const TRecordedBox& box : Boxes) details << box.Detail;
    return details;
  }

 private:
  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    Boxes.append({box->text(), box->windowTitle(), box->icon(), box->textFormat(),
                  box->windowModality(), static_cast<int>(box->buttons().size()),
                  box->informativeText()});
    box->button(QMessageBox::Ok)->click();
  }

  QTimer Timer;
};

// Runs each test in a fresh temporary directory, so no settings file comes in or goes out.
class TScopedCurrentDirectory {
 public:
  TScopedCurrentDirectory() : Previous(QDir::currentPath()) { QDir::setCurrent(Directory.path()); }
  ~TScopedCurrentDirectory() { QDir::setCurrent(Previous); }

  QString FilePath(const QString& name) const { return Directory.filePath(name); }

 private:
  QString Previous;
  QTemporaryDir Directory;
};

inline void WriteSettingsFile(const QByteArray& text) {
  QFile file(QStringLiteral("nastaveni.ini"));
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// The window as the program opens it.
inline std::unique_ptr<TForm1> OpenWindow() {
  auto window = std::make_unique<TForm1>();
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window.get())) qWarning("the window did not become active");
  return window;
}

template <typename Control>
Control* Find(const QWidget& window, const char* name) {
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  if (control == nullptr) qFatal("no control %s of the expected kind", name);
  return control;
}

// Each test function runs in a fresh temporary current directory, and the window it opens
// goes before that directory does. A test that holds more (a simulator, a terminal)
// declares its own init and cleanup slots, which call these.
class TWindowTest : public QObject {
  Q_OBJECT

 protected:
  std::unique_ptr<TScopedCurrentDirectory> Directory;
  std::unique_ptr<TForm1> Window;

  // Clicks a button with the mouse; returns the boxes shown on the way, "text / caption".
  QStringList Press(const char* button) {
    TBoxRecorder recorder;
    QTest::mouseClick(Find<QPushButton>(*Window, button), Qt::LeftButton);
    return recorder.Shown();
  }

  // Types the frequency entry and picks its unit, as the operator does before Calculate.
  void EnterFrequency(const QString& entry, const QString& unit = QStringLiteral("MHz")) {
    auto* edit = Find<QLineEdit>(*Window, "Edit1");
    edit->clear();
    QTest::keyClicks(edit, entry);
    auto* units = Find<QComboBox>(*Window, "ComboBox4");
    units->setCurrentIndex(units->findText(unit));
  }

  QStringList Calculate(const QString& entry, const QString& unit = QStringLiteral("MHz")) {
    EnterFrequency(entry, unit);
    return Press("Button1");
  }

  // The bank's check boxes, 4 pF to 512 pF.
  QList<QCheckBox*> BankBoxes() const {
    QList<QCheckBox*> boxes;
    for (int i = 2; i <= 9; ++i)
      boxes << Find<QCheckBox>(*Window, qPrintable(QStringLiteral("CheckBox%1").arg(i)));
    return boxes;
  }

  // The bank as "x.x.x.x.", 4 pF first.
  QString Ticks() const {
    QString ticks;
    for (const QCheckBox* box : BankBoxes()) ticks += box->isChecked() ? u'x' : u'.';
    return ticks;
  }

 protected slots:
  void init() { Directory = std::make_unique<TScopedCurrentDirectory>(); }
  void cleanup() {
    Window.reset();
    Directory.reset();
  }
};
