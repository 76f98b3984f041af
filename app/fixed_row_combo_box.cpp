#include "fixed_row_combo_box.h"

#include <QStyledItemDelegate>

namespace {

// Draws each row the default way (text near the left edge, highlight when selected) at the
// box's row height.
class TFixedRowDelegate : public QStyledItemDelegate {
 public:
  TFixedRowDelegate(const TFixedRowComboBox* box, QObject* parent)
      : QStyledItemDelegate(parent), Box(box) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return {QStyledItemDelegate::sizeHint(option, index).width(), Box->itemHeight()};
  }

 private:
  const TFixedRowComboBox* Box;
};

}  // namespace

TFixedRowComboBox::TFixedRowComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(false);
  setMaxVisibleItems(VisibleRows);
}

void TFixedRowComboBox::setItemHeight(int height) {
  ItemHeight = height;
  resize(width(), height + FrameHeight);
}

void TFixedRowComboBox::showPopup() {
  // Setting the delegate makes the list and its frame; most boxes are never opened in a
  // session, so each makes its list when it first opens, not with the window.
  if (!RowsSet) {
    setItemDelegate(new TFixedRowDelegate(this, this));
    RowsSet = true;
  }
  QComboBox::showPopup();
}
