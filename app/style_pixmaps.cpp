#include "style_pixmaps.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>

#include "image_pixels.h"

namespace zetl::app {

// Fusion's group box frame, generated at build time from the resource of the same name.
extern const TImagePixels FusionGroupBoxPixels;

namespace {

constexpr const char* FusionGroupBoxResource =
    ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";

// A number as QPixmap::load writes it into its cache key: each byte from the lowest, low
// nibble first.
template <typename T>
QString KeyDigits(T value) {
  QString digits = QString::number(value, 16).rightJustified(2 * sizeof(T), QLatin1Char('0'));
  std::reverse(digits.begin(), digits.end());
  return digits;
}

// The key under which QPixmap::load caches the file it reads: its path, time and size, and
// the kind of pixmap (0: an ordinary one).
QString PixmapFileKey(const QString& path) {
  const QFileInfo file(path);
  return QStringLiteral("qt_pixmap") + file.absoluteFilePath() +
         KeyDigits(static_cast<uint>(file.lastModified().toSecsSinceEpoch())) +
         KeyDigits(static_cast<quint64>(file.size())) + KeyDigits(0u);
}

}  // namespace

void PutStylePixmapsInCache() {
  const QString path = QString::fromLatin1(FusionGroupBoxResource);
  if (!QFileInfo::exists(path)) return;  // a Qt without the image: nothing to stand in for
  QPixmapCache::insert(PixmapFileKey(path), QPixmap::fromImage(ImageOf(FusionGroupBoxPixels)));
}

}  // namespace zetl::app
