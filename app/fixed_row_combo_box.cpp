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
  setItemDelegate(new TFixedRowDelegate(this, this));
}

void TFixedRowComboBox::setItemHeight(int height) {
  ItemHeight = height;
  resize(width(), height + FrameHeight);
}
