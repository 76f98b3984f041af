// The report area: a line is replaced by its number, and no line is ever added.
#include <QtTest>

#include "report_memo.h"

// Checks that the report area keeps exactly 23 lines whatever index is written or key pressed,
// each run on a new memo.
class TReportMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void setLine_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("changedLine");  // -1: nothing changes
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last of the report") << 21 << 21;
    // Lines count from 0, so 22 is the last of 23 and 23 the first index to be ignored.
    QTest::newRow("last line") << 22 << 22;
    QTest::newRow("past the end") << 23 << -1;
    QTest::newRow("far past the end") << 1000 << -1;
    QTest::newRow("negative") << -1 << -1;
  }
  void setLine() {
    QFETCH(int, index);
    QFETCH(int, changedLine);
    TReportMemo memo;
    memo.SetLine(index, QStringLiteral("Výpočet:"));
    memo.SetLine(index, QStringLiteral("Kapacita"));  // replaces, does not append
    QCOMPARE(memo.LineCount(), 23);
    // With changedLine -1 no i matches, so all 23 lines must still be empty.
    for (int i = 0; i < 23; ++i)
      QCOMPARE(memo.Line(i), i == changedLine ? QStringLiteral("Kapacita") : QString());
    // The last line ends in a break too, hence 23 breaks and not 22.
    QCOMPARE(memo.toPlainText().count(u'\n'), 23);
  }

  void operatorCannotType() {
    TReportMemo memo;
    memo.show();
    memo.setFocus();
    QTest::keyClicks(&memo, "abc");
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(memo.toPlainText(), QString(23, u'\n'));
    QCOMPARE(memo.LineCount(), 23);
  }
};

QTEST_MAIN(TReportMemoTest)
#include "report_memo_test.moc"
