// The application layer: the title, the error box, the display of escaped errors, the
// guard around every handler, and ending the program on request.
#include <QLineEdit>
#include <QtTest>
#include <stdexcept>
#include <string>

#include "application.h"
#include "errors.h"
#include "number_text.h"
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

  // An escaped error is shown with the title as caption; the rest of the handler is skipped
  // and the caller goes on.
  void guard_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("program error") << 0 << "'<b>7' is not a valid integer value. / Zetl";
    QTest::newRow("standard library error") << 1 << "stoi. / Zetl";
  }
  void guard() {
    QFETCH(int, kind);
    QFETCH(QString, shown);
    TBoxRecorder recorder;
    bool ranOn = false;
    Guard([&] {
      // A step that fails the way the program's steps fail: by throwing.
      if (kind == 0) zetl::StrToInt("<b>7");
      if (kind == 1) (void)std::stoi("'<b>7");
      ranOn = true;
    });
    QVERIFY(!ranOn);
    QCOMPARE(recorder.Shown(), QStringList{shown});
    QCOMPARE(recorder.Boxes[0].Format, Qt::PlainText);  // markup is shown as typed
    QCOMPARE(recorder.Boxes[0].Icon, QMessageBox::Critical);
  }

  // A reported error's detail goes below its text; without one there is none.
  void errorDetail() {
    TBoxRecorder recorder;
    ShowError(QStringLiteral("Port COM2 není k dispozici"),
              QStringLiteral("COM2 (/dev/<b>x): zařízení neexistuje"));
    ShowError(QStringLiteral("Unable to write to x"));
    QCOMPARE(recorder.Shown(), (QStringList{QStringLiteral("Port COM2 není k dispozici. / Zetl"),
                                            "Unable to write to x. / Zetl"}));
    QCOMPARE(recorder.Details(),
             (QStringList{QStringLiteral("COM2 (/dev/<b>x): zařízení neexistuje"), QString()}));
  }

  // The control that had the focus has it again, whichever of the two it was.
  void messageBoxGivesTheFocusBack_data() {
    QTest::addColumn<int>("focused");
    QTest::newRow("first control") << 0;
    QTest::newRow("second control") << 1;
  }
  void messageBoxGivesTheFocusBack() {
    QFETCH(int, focused);
    QWidget window;
    QLineEdit* const edits[] = {new QLineEdit(&window), new QLineEdit(&window)};
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edits[focused]->setFocus();
    TBoxRecorder recorder;
    MessageBox(QStringLiteral("text"), QStringLiteral("caption"));
    QCOMPARE(recorder.Shown(), QStringList{"text / caption"});
    QTRY_COMPARE(QApplication::focusWidget(), edits[focused]);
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
