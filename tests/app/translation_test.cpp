// The English translation: every text of the windows has one, and the program carries it.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include "window_language.h"

class TTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  // lupdate over today's sources, into a copy of the committed file, marks every new or
  // changed text unfinished and every text no longer used vanished: none may be left so,
  // nor empty.
  void everyTextHasAFinishedTranslation() {
    QTemporaryDir directory;
    const QString ts = directory.filePath(QStringLiteral("zetl_en.ts"));
    QVERIFY(QFile::copy(QStringLiteral(ZETL_TS_FILE), ts));
    QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    lupdate.start(QStringLiteral(ZETL_LUPDATE),
                  QStringLiteral(ZETL_LUPDATE_OPTIONS).split(u' ', Qt::SkipEmptyParts)
                      << QStringLiteral(ZETL_APP_SOURCES) << QStringLiteral("-ts") << ts);
    QVERIFY(lupdate.waitForFinished(60000));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             lupdate.readAllStandardError().constData());

    QFile file(ts);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    QStringList faults;
    int messages = 0;
    while (!xml.atEnd()) {
      if (xml.readNext() != QXmlStreamReader::StartElement) continue;
      if (xml.name() == u"name") context = xml.readElementText();
      if (xml.name() == u"source") source = xml.readElementText();
      if (xml.name() != u"translation") continue;
      ++messages;
      const QString type = xml.attributes().value(QStringLiteral("type")).toString();
      const QString translation = xml.readElementText();
      if (!type.isEmpty() || translation.isEmpty())
        faults << QStringLiteral("%1 \"%2\": %3")
                      .arg(context, source, type.isEmpty() ? "empty" : type);
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
  }

  // The program's own copy, compiled in: English on request, the Czech source texts again
  // without it.
  void theEmbeddedTranslationTranslates() {
    const auto translated = [](const char* context, const char* text) {
      return QCoreApplication::translate(context, text);
    };
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::English));
    QCOMPARE(zetl::app::WindowLanguage(), zetl::TLanguage::English);
    QCOMPARE(translated("TFORM1", "Vypočítat kapacitu obvodu"),
             QStringLiteral("Calculate circuit capacitance"));
    QCOMPARE(translated("TFORM1", "Hliník"), QStringLiteral("Aluminium"));
    QCOMPARE(translated("TTuningWindow", "Použít kalibraci"), QStringLiteral("Use calibration"));
    QVERIFY(zetl::app::UseWindowLanguage(zetl::TLanguage::Czech));
    QCOMPARE(zetl::app::WindowLanguage(), zetl::TLanguage::Czech);
    QCOMPARE(translated("TFORM1", "Hliník"), QStringLiteral("Hliník"));
  }
};

QTEST_MAIN(TTranslationTest)
#include "translation_test.moc"
