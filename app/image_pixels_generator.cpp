// Build tool: turns an image into a C++ source holding its pixels, so the program shows it
// without an image reader. A reader scans and loads Qt's image format plugins (and libjpeg)
// the first time it runs, which costs a start more than everything else the image does.
//   zetl_image_pixels IMAGE OUTPUT.cpp NAME
// IMAGE is a PNG file, or one of Qt's own resources (":/qt-project.org/..."), which this
// tool has since it links Qt Widgets. The source defines zetl::app::NAME (image_pixels.h).
#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s IMAGE OUTPUT.cpp NAME\n", argv[0]);
    return 2;
  }
  QImage image;
  if (!image.load(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot read the PNG image %s\n", argv[0], argv[1]);
    return 1;
  }
  // The format the program draws and hands to the window system, so nothing converts it.
  image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);

  const QByteArray name = argv[3];
  QByteArray text = "// Generated from " + QByteArray(argv[1]) +
                    " by zetl_image_pixels; do not edit.\n" +
                    "#include \"image_pixels.h\"\n\nnamespace zetl::app {\nnamespace {\n\n" +
                    "constexpr std::uint32_t Argb[] = {\n";
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    text += "   ";
    for (int x = 0; x < image.width(); ++x) text += " 0x" + QByteArray::number(row[x], 16) + "u,";
    text += '\n';
  }
  text += "};\n\n}  // namespace\n\nextern const TImagePixels " + name + ";\nconst TImagePixels " +
          name + "{" + QByteArray::number(image.width()) + ", " +
          QByteArray::number(image.height()) + ", Argb};\n\n}  // namespace zetl::app\n";

  QSaveFile output(QString::fromLocal8Bit(argv[2]));
  if (!output.open(QIODevice::WriteOnly) || output.write(text) != text.size() || !output.commit()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
