/*
 * Keeps a caption QLabel in step with an entry that is its sibling, not its parent. Since Qt does
 * not carry a sibling along, the entry passes on its own reparenting, showing, hiding and moving,
 * and every change that can affect the label's size or place ends in PlaceLabel.
 */
#include "labeled_edit.h"

#include <QEvent>
#include <QLabel>

TLabeledEdit::TLabeledEdit(QWidget* parent) : QLineEdit(parent), Label(new QLabel(parent)) {
  Label->setBuddy(this);
  Label->installEventFilter(this);  // the label follows its own font changes
}

// The QPointer is null if the parent has already deleted the label, so it is not deleted twice.
TLabeledEdit::~TLabeledEdit() { delete Label; }

QString TLabeledEdit::labelText() const { return Label->text(); }

void TLabeledEdit::setLabelText(const QString& text) {
  Label->setText(text);
  setAccessibleName(text);
  PlaceLabel();
}

bool TLabeledEdit::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      Label->setParent(parentWidget());
      // A visible label without a parent would open as a window of its own.
      Label->setVisible(parentWidget() != nullptr && !isHidden());
      PlaceLabel();
      break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      Label->setVisible(!isHidden());
      break;
    default:
      break;
  }
  return QLineEdit::event(event);
}

void TLabeledEdit::moveEvent(QMoveEvent* event) {
  QLineEdit::moveEvent(event);
  PlaceLabel();
}

bool TLabeledEdit::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a dying label still sends events, and is no QLabel any more.
  if (event->type() == QEvent::FontChange && watched == Label) PlaceLabel();
  return QLineEdit::eventFilter(watched, event);
}

void TLabeledEdit::PlaceLabel() {
  Label->adjustSize();
  Label->move(x(), y() - LabelSpacing - Label->height());
}
