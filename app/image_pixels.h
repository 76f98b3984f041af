// Images compiled into the program as pixels (see image_pixels_generator.cpp), shown without
// an image reader.
#pragma once

#include <QImage>
#include <cstdint>

namespace zetl::app {

// Premultiplied ARGB, one 32-bit value a pixel, row by row.
struct TImagePixels {
  int Width;
  int Height;
  const std::uint32_t* Argb;
};

// An image that borrows the pixels.
inline QImage ImageOf(const TImagePixels& pixels) {
  return QImage(reinterpret_cast<const uchar*>(pixels.Argb), pixels.Width, pixels.Height,
                pixels.Width * 4, QImage::Format_ARGB32_Premultiplied);
}

}  // namespace zetl::app
