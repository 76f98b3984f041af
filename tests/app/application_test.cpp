// The application layer: the title, the error box, the display of escaped errors, the
// guard around every handler, and ending the program on request.
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>

#include "application.h"
#include "errors.h"
#include "window_fixture.h"

using namespace zetl::app;

class TApplicationTest : public QObject {
  Q_OBJECT

 private slots:
  void title_data() {
    QTest::addColumn<QString>("programFile");
    QTest::addColumn<QString>("title");
    QTest::newRow("installed") << "/usr/bin/zetl"
                               << "Zetl";
    QTest::newRow("cut at the first dot") << "/opt/ZETL.project.bin"
                                          << "Zetl";
    QTest::newRow("mixed case") << "zEtL"
                                << "Zetl";
    QTest::newRow("dots in the folder only") << "/home/a.b/zetl"
                                             << "Zetl";
    QTest::newRow("diacritics") << "/x/ČÁP.exe" << QStringLiteral("Čáp");
    QTest::newRow("leading dot") << "/x/.zetl"
                                 << "";
  }
  void title() {
    QFETCH(QString, programFile);
    QFETCH(QString, title);
    QCOMPARE(TitleFromProgramFile(programFile), title);
  }

  // This test program's file is named so that its title is the program's.
  void titleOfThisProcess() { QCOMPARE(ApplicationTitle(), QStringLiteral("Zetl")); }

  void unhandledErrorText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Port COM2 není k dispozici"
                            << "Port COM2 není k dispozici.";
    QTest::newRow("digit") << "error 7"
                           << "error 7.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("closing parenthesis") << "(x)"
                                         << "(x)";
    QTest::newRow("comma") << "a,"
                           << "a,";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("slash sorts above the full stop") << "a/"
                                                     << "a/.";
    QTest::newRow("diacritic") << QStringLiteral("chybí") << QStringLiteral("chybí.");
    QTest::newRow("empty") << ""
                           << "";
  }
  void unhandledErrorText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(UnhandledErrorText(message), shown);
  }

  // An escaped error is shown with the title as caption; the rest of the handler is skipped.
  void guard_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("program error") << 0;
    QTest::newRow("standard library error") << 1;
  }
  void guard() {
    QFETCH(int, kind);
    TBoxRecorder recorder;
    bool ranOn = false;
    Guard([&] {
      if (kind == 0) throw zetl::EConvertError("'<b>7' is not a valid integer value");
      throw std::runtime_error("'<b>7' is not a valid integer value");
      ranOn = true;
    });
    QVERIFY(!ranOn);
    QCOMPARE(recorder.Shown(), QStringList{"'<b>7' is not a valid integer value. / Zetl"});
    QCOMPARE(recorder.Boxes[0].Format, Qt::PlainText);  // markup is shown as typed
    QCOMPARE(recorder.Boxes[0].Icon, QMessageBox::Critical);
  }

  void messageBoxGivesTheFocusBack() {
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    TBoxRecorder recorder;
    MessageBox(QStringLiteral("text"), QStringLiteral("caption"));
    QCOMPARE(recorder.Shown(), QStringList{"text / caption"});
    QTRY_COMPARE(QApplication::focusWidget(), second);
    QVERIFY(first != nullptr);
  }

  // The request is posted: the caller runs to its end, then the loop ends with code 0.
  void terminate() {
    bool ranOn = false;
    QTimer::singleShot(0, [&] {
      Terminate();
      ranOn = true;
    });
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(ranOn);
  }
};

QTEST_MAIN(TApplicationTest)
#include "application_test.moc"
