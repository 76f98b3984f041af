#include "window_icon.h"

#include <QPixmap>

namespace zetl::app {

// The pixmap copies the pixels the image borrows.
QIcon WindowIcon() { return QIcon(QPixmap::fromImage(ImageOf(WindowIconPixels))); }

}  // namespace zetl::app
