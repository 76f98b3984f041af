#include "application.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

namespace zetl::app {

QString TitleFromProgramFile(const QString& programFile) {
  const QString name = QFileInfo(programFile).fileName();
  const QString stem = name.left(name.indexOf(u'.'));  // whole name when there is no "."
  return stem.left(1).toUpper() + stem.mid(1).toLower();
}

QString ApplicationTitle() { return TitleFromProgramFile(QCoreApplication::applicationFilePath()); }

namespace {

// Where the keyboard focus goes back after a box. Activation is asynchronous: when a second
// box follows at once, the window has not got it back yet and the first box's target holds.
QPointer<QWidget> FocusToGiveBack;

QWidget* FocusedControl() {
  if (QWidget* focused = QApplication::focusWidget()) return focused;
  if (QWidget* window = QApplication::activeWindow()) return window->focusWidget();
  return FocusToGiveBack;
}

}  // namespace

void MessageBox(const QString& text, const QString& caption, const QString& detail) {
  const QPointer<QWidget> focused = FocusedControl();

  // No owner window: the box blocks every window of the program, as the platform's did.
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setInformativeText(detail);  // shown in the same plain format
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  FocusToGiveBack = focused;
  if (focused) {
    focused->activateWindow();
    focused->setFocus(Qt::OtherFocusReason);
  }
}

QString UnhandledErrorText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

void ShowException(const std::exception& error) { ShowError(QString::fromUtf8(error.what())); }

void ShowError(const QString& message, const QString& detail) {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  MessageBox(UnhandledErrorText(message), ApplicationTitle(), detail);
}

void Terminate() {
  // Queued, so the handler that asks runs to its end before the loop stops.
  QMetaObject::invokeMethod(
      qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

}  // namespace zetl::app
