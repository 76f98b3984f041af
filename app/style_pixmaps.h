// The images Qt's Fusion style draws the window's controls with, put in Qt's pixmap cache
// from pixels compiled into the program, so that the first paint reads no image file.
// Reading one loads every image format plugin Qt has (GIF, ICO, JPEG with libjpeg) only to
// learn that a PNG is a PNG.
#pragma once

namespace zetl::app {

// Call before the first paint. Should Qt ever name its cached images otherwise, Qt reads
// the same image itself and nothing but the time changes.
void PutStylePixmapsInCache();

}  // namespace zetl::app
