#include "settings_watch.h"

#include <QFileInfo>

namespace {

// Long enough to take a write's steps as one change, short against the operator's eye.
constexpr int BurstMs = 50;

}  // namespace

TSettingsWatch::TSettingsWatch(const QString& path, QObject* parent) : QObject(parent) {
  Burst.setSingleShot(true);
  Burst.setInterval(BurstMs);
  connect(&Burst, &QTimer::timeout, this, &TSettingsWatch::Changed);
  connect(&Watcher, &QFileSystemWatcher::directoryChanged, &Burst,
          static_cast<void (QTimer::*)()>(&QTimer::start));
  Watcher.addPath(QFileInfo(path).absolutePath());
}
