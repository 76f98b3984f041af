// An entry with its caption label above it: the label lives beside the entry in the same
// parent, left-aligned with it, its bottom 3 px above the entry's top, sized to its text.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

class TLabeledEdit : public QLineEdit {
  Q_OBJECT
  Q_PROPERTY(QString labelText READ labelText WRITE setLabelText)

 public:
  static constexpr int LabelSpacing = 3;

  explicit TLabeledEdit(QWidget* parent = nullptr);
  ~TLabeledEdit() override;

  QString labelText() const;
  // Also names the entry for screen readers.
  void setLabelText(const QString& text);
  QLabel* EditLabel() const { return Label; }

 protected:
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void PlaceLabel();

  QPointer<QLabel> Label;  // owned by the parent, like the entry
};
