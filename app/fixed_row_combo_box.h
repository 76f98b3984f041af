// A drop-down list with rows of one fixed height: the operator picks an item and types
// nothing. The closed box is 6 px higher than a row; the open list shows at most 8 rows.
#pragma once

#include <QComboBox>

class TFixedRowComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(int itemHeight READ itemHeight WRITE setItemHeight)

 public:
  static constexpr int FrameHeight = 6;
  static constexpr int VisibleRows = 8;

  explicit TFixedRowComboBox(QWidget* parent = nullptr);

  int itemHeight() const { return ItemHeight; }
  void setItemHeight(int height);

  void showPopup() override;

 private:
  int ItemHeight = 0;
  bool RowsSet = false;
};
