// Every way out of a command has its own word, and the README and zetl(1) name each one, so
// that a script written from them meets no word they leave out.
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include "command_outcome.h"

using zetl::cli::OutcomeCount;
using zetl::cli::OutcomeWord;
using zetl::cli::TOutcome;

class TOutcomeDocsTest : public QObject {
  Q_OBJECT

  static QString Read(const char* path) {
    QFile file(QStringLiteral(ZETL_SOURCE_DIR "/") + QLatin1String(path));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", path);
    return QString::fromUtf8(file.readAll());
  }

 private slots:
  void eachOutcomeHasItsWordAndIsDocumented() {
    const QString readme = Read("README.md");
    const QString manual = Read("docs/man/zetl.1");
    const QRegularExpression snakeCase(QStringLiteral("^[a-z]+(_[a-z]+)*$"));
    QSet<QString> words;
    for (int i = 0; i < OutcomeCount; ++i) {
      const std::string_view view = OutcomeWord(static_cast<TOutcome>(i));
      const QString word = QString::fromLatin1(view.data(), static_cast<qsizetype>(view.size()));
      QVERIFY2(snakeCase.match(word).hasMatch(), qPrintable(word));
      QVERIFY2(!words.contains(word), qPrintable(word));
      words.insert(word);
      QVERIFY2(readme.contains('`' + word + '`'), qPrintable(word));
      QVERIFY2(manual.contains(QRegularExpression("\\b" + word + "\\b")), qPrintable(word));
    }
  }
};

QTEST_GUILESS_MAIN(TOutcomeDocsTest)
#include "outcome_docs_test.moc"
