/*
 * Keeps the report as a text document with one block per line, so that a line number is a block
 * number and a line can be rewritten in place through a cursor.
 */
#include "report_memo.h"

#include <QTextBlock>
#include <QTextCursor>

TReportMemo::TReportMemo(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setTabChangesFocus(true);
  setUndoRedoEnabled(false);
  // Every line ends with a line break, so the block after the last break is no line.
  setPlainText(QString(InitialLineCount, u'\n'));
}

// The initial 23 line breaks make 24 blocks, which gives 23 lines.
int TReportMemo::LineCount() const { return document()->blockCount() - 1; }

QString TReportMemo::Line(int index) const {
  if (index < 0 || index >= LineCount()) return {};
  return document()->findBlockByNumber(index).text();
}

void TReportMemo::SetLine(int index, const QString& text) {
  if (index < 0 || index >= LineCount()) return;
  QTextCursor cursor(document()->findBlockByNumber(index));
  // The selection ends before the block's separator, so inserting replaces the text and the lines
  // below keep their numbers, provided text has no line break.
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(text);
}
