// The window's icon, built from pixels compiled into the program (image_pixels.h) rather than
// read from an image file at start.
#pragma once

#include <QIcon>

#include "image_pixels.h"

namespace zetl::app {

// The pixels of app/icons/io.github.zetl.Zetl.png, generated at build time.
extern const TImagePixels WindowIconPixels;

// The icon every window of the program shows in its frame and the task bar.
QIcon WindowIcon();

}  // namespace zetl::app
