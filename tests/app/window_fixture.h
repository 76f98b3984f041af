// What the window tests share: a temporary current directory, a settings file, a recorder
// that answers every error box, and the real window, shown and active.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QMessageBox>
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

 private:
  void AnswerOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    Boxes.append({box->text(), box->windowTitle(), box->icon(), box->textFormat(),
                  box->windowModality(), static_cast<int>(box->buttons().size())});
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
