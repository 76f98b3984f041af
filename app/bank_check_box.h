// A check box of the capacitor bank. It only shows the last split: the left mouse button
// starts a drag that no control accepts (the cursor shows no-drop while the button is
// held), so a click never changes it; from the keyboard, space still toggles it.
#pragma once

#include <QCheckBox>

class TBankCheckBox : public QCheckBox {
  Q_OBJECT

 public:
  explicit TBankCheckBox(QWidget* parent = nullptr);
  ~TBankCheckBox() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void EndDrag();

  bool Dragging = false;
};
