// Tells when the settings file may have changed under the window: another ZETL process (a
// second window, zetl calibrate in a terminal) wrote it. What the window shows of the file is
// then read again, so it never holds a copy that is out of date.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>

class TSettingsWatch : public QObject {
  Q_OBJECT

 public:
  // Watches the directory of the file at path: every write replaces the file, so a watch on
  // the file itself would end at the first write.
  explicit TSettingsWatch(const QString& path, QObject* parent = nullptr);

 signals:
  // Once for a burst of changes (a write makes several: the temporary file, the rename).
  void Changed();

 private:
  QFileSystemWatcher Watcher;
  QTimer Burst;
};
