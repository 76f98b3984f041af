/*
 * Ties the application-wide override cursor to one flag: a left press sets both, and release,
 * hiding or destruction clears both through EndDrag, which does nothing when no drag is on.
 */
#include "bank_check_box.h"

#include <QGuiApplication>
#include <QMouseEvent>

TBankCheckBox::TBankCheckBox(QWidget* parent) : QCheckBox(parent) {
  // A press starts the drag instead of focusing the box; Tab still reaches it.
  setFocusPolicy(Qt::TabFocus);
}

TBankCheckBox::~TBankCheckBox() { EndDrag(); }

void TBankCheckBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QCheckBox::mousePressEvent(event);
  // Override cursors stack, so a second press before a release must not push another: EndDrag pops
  // just one.
  if (!Dragging) {
    Dragging = true;
    QGuiApplication::setOverrideCursor(Qt::ForbiddenCursor);
  }
  event->accept();
}

void TBankCheckBox::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QCheckBox::mouseReleaseEvent(event);
  EndDrag();  // dropped nowhere: nothing happens
  event->accept();
}

void TBankCheckBox::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging) return event->accept();
  QCheckBox::mouseMoveEvent(event);
}

void TBankCheckBox::hideEvent(QHideEvent* event) {
  // A box hidden in mid-drag may not get the release, and the no-drop cursor would stay on.
  EndDrag();
  QCheckBox::hideEvent(event);
}

void TBankCheckBox::EndDrag() {
  if (!Dragging) return;
  Dragging = false;
  QGuiApplication::restoreOverrideCursor();
}
