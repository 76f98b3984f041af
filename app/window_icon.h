// The window's icon, built from pixels compiled into the program (see
// icon_pixels_generator.cpp) rather than read from an image file at start.
#pragma once

#include <QIcon>
#include <cstdint>

namespace zetl::app {

// Premultiplied ARGB, one 32-bit value a pixel, row by row.
struct TIconPixels {
  int Width;
  int Height;
  const std::uint32_t* Argb;
};

// The pixels of app/icons/io.github.zetl.Zetl.png, generated at build time.
extern const TIconPixels WindowIconPixels;

// The icon every window of the program shows in its frame and the task bar.
QIcon WindowIcon();

}  // namespace zetl::app
