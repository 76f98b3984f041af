// The report area: read-only, word wrap at the area's width, a vertical scroll bar. It
// starts with 23 empty lines; a line is replaced by its number and never added.
#pragma once

#include <QPlainTextEdit>

class TReportMemo : public QPlainTextEdit {
  Q_OBJECT

 public:
  static constexpr int InitialLineCount = 23;

  explicit TReportMemo(QWidget* parent = nullptr);

  int LineCount() const;
  QString Line(int index) const;
  // Replaces the text of line index (from 0); an index that is no line has no effect.
  void SetLine(int index, const QString& text);
};
