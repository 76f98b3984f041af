// The real zetl started in a directory as a terminal would start it: no display, no input.
#pragma once

#include <QProcess>
#include <QStringList>
#include <memory>

inline std::unique_ptr<QProcess> StartZetl(const QString& directory, const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setWorkingDirectory(directory);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QStringLiteral("DISPLAY"));
  process->setProcessEnvironment(environment);
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(QStringLiteral(ZETL_PATH), arguments);
  return process;
}
