#include "window_icon.h"

#include <QImage>
#include <QPixmap>

namespace zetl::app {

QIcon WindowIcon() {
  const TIconPixels& icon = WindowIconPixels;
  // The image borrows the pixels; the pixmap copies them.
  const QImage image(reinterpret_cast<const uchar*>(icon.Argb), icon.Width, icon.Height,
                     icon.Width * 4, QImage::Format_ARGB32_Premultiplied);
  return QIcon(QPixmap::fromImage(image));
}

}  // namespace zetl::app
