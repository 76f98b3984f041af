// The program as it starts: the command line without the window's libraries, the window from
// its module, the network code only once a rig is followed, and a clear error, never a crash,
// when a module is missing or broken. Runs the real zetl in a temporary directory.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct TRun {
  int Status = -1;  // -1: crashed or did not end
  QString Err;
};

TRun Run(const QString& program, const QStringList& arguments, const QString& directory,
         const QProcessEnvironment& environment) {
  QProcess process;
  process.setWorkingDirectory(directory);
  process.setProcessEnvironment(environment);
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  if (!process.waitForFinished(20000)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          QString::fromUtf8(process.readAllStandardError())};
}

QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
  return environment;
}

QProcessEnvironment Offscreen() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  return environment;
}

// The module's place relative to the program's folder, as the build lays them out.
QString ModuleFromProgram() {
  return QFileInfo(QStringLiteral(ZETL_PATH))
      .dir()
      .relativeFilePath(QStringLiteral(ZETL_MODULE_PATH));
}

}  // namespace

class TProgramStartTest : public QObject {
  Q_OBJECT

  QTemporaryDir Dir;

 private slots:
  void commandLineLoadsNoWindowOrNetworkLibrary() {
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("LD_DEBUG"),
                       QStringLiteral("files"));  // each library it loads
    const TRun run = Run(QStringLiteral(ZETL_PATH), {"calc", "7MHz"}, Dir.path(), environment);
    QCOMPARE(run.Status, 0);
    QVERIFY2(run.Err.contains(QStringLiteral("libQt6Core.so")), "LD_DEBUG reported nothing");
    for (const char* library : {"libQt6Widgets.so", "libQt6Gui.so", "libxcb.so", "zetl-window.so",
                                "libQt6Network.so", "zetl-rig.so"})
      QVERIFY2(!run.Err.contains(QString::fromLatin1(library)), library);
  }

  // The window comes up from its module and stays up until it is ended.
  void windowOpensFromItsModule() {
    QProcess process;
    process.setWorkingDirectory(Dir.path());
    process.setProcessEnvironment(Offscreen());
    process.start(QStringLiteral(ZETL_PATH), QStringList{});
    QVERIFY(process.waitForStarted());
    QFile maps(QStringLiteral("/proc/%1/maps").arg(process.processId()));
    bool loaded = false;
    for (int wait = 0; wait < 200 && !loaded && process.state() == QProcess::Running; ++wait) {
      QTest::qWait(50);
      loaded = maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Widgets.so");
      maps.close();
    }
    QVERIFY2(loaded, qPrintable(process.readAllStandardError()));
    QTest::qWait(200);
    QCOMPARE(process.state(), QProcess::Running);
    // Nothing is followed, so the network code stays out.
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray libraries = maps.readAll();
    maps.close();
    QVERIFY(!libraries.contains("libQt6Network.so"));
    QVERIFY(!libraries.contains("zetl-rig.so"));
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
  }

  // The window program's own exit status reaches the shell.
  void windowExitStatusPassesThrough() {
    const TRun run = Run(QStringLiteral(ZETL_PATH), {"--rig"}, Dir.path(), Offscreen());
    QCOMPARE(run.Status, 2);
    QVERIFY2(run.Err.contains(QStringLiteral("--rig takes one rigctld address")),
             qPrintable(run.Err));
  }

  // The window takes --rig through the command line's parser, and says plainly that it
  // reads no other settings file.
  void windowRefusesASettingsFile() {
    for (const QStringList& arguments :
         {QStringList{"--rig", "127.0.0.1:4532", "--settings", "other.ini"},
          QStringList{"--settings", "other.ini"}}) {
      const TRun run = Run(QStringLiteral(ZETL_PATH), arguments, Dir.path(), Offscreen());
      QCOMPARE(run.Status, 2);
      QVERIFY2(run.Err.contains(QStringLiteral(
                   "The window reads nastaveni.ini of the current directory; --settings goes "
                   "with a command.")),
               qPrintable(run.Err));
    }
  }

  void brokenModule_data() {
    QTest::addColumn<QByteArray>("module");  // the file's bytes; empty: no file at all
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << "No such file";
    QTest::newRow("not a library") << QByteArray(4096, 'x') << "invalid ELF header";
    QFile library(QStringLiteral(PLAIN_LIBRARY_PATH));
    QVERIFY(library.open(QIODevice::ReadOnly));
    QTest::newRow("no window entry") << library.readAll() << "has no window entry";
  }
  void brokenModule() {
    QFETCH(QByteArray, module);
    QFETCH(QString, reason);
    // A copy of the program whose module is missing or broken.
    QTemporaryDir installation;
    const QString program = installation.filePath(QStringLiteral("bin/zetl"));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(QStringLiteral(ZETL_PATH), program));
    if (!module.isEmpty()) {
      const QString path = QFileInfo(program).dir().filePath(ModuleFromProgram());
      QVERIFY(QDir().mkpath(QFileInfo(path).path()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(module);
    }

    const TRun run = Run(program, {}, Dir.path(), Offscreen());
    QCOMPARE(run.Status, 1);
    QVERIFY2(run.Err.startsWith(QStringLiteral("zetl: cannot open the window: ")),
             qPrintable(run.Err));
    QVERIFY2(run.Err.contains(reason), qPrintable(run.Err));

    // The command line does not need the module.
    QCOMPARE(Run(program, {"calc", "7MHz"}, Dir.path(), WithoutDisplay()).Status, 0);
  }

  // Without its network module, zetl follow says why it cannot follow and keeps trying,
  // until it is ended as usual.
  void followWithoutNetworkModule() {
    QTemporaryDir installation;
    const QString program = installation.filePath(QStringLiteral("bin/zetl"));
    QVERIFY(QDir().mkpath(QFileInfo(program).path()));
    QVERIFY(QFile::copy(QStringLiteral(ZETL_PATH), program));
    QProcess process;
    process.setWorkingDirectory(Dir.path());
    process.setProcessEnvironment(WithoutDisplay());
    process.start(program, {"follow", "--rig", "127.0.0.1:9"});
    QVERIFY(process.waitForStarted());
    QByteArray err;
    for (int wait = 0; wait < 100 && !err.contains("zetl-rig.so"); ++wait) {
      process.waitForReadyRead(100);
      err += process.readAllStandardError();
    }
    QVERIFY2(err.contains("the program's network module (zetl-rig.so) cannot be loaded"),
             err.constData());
    QCOMPARE(process.state(), QProcess::Running);
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(TProgramStartTest)
#include "program_start_test.moc"
