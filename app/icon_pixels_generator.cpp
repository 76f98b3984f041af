// Build tool: turns the window icon's PNG into a C++ source holding its pixels, so the
// program shows the icon without an image reader. A reader would scan and load Qt's image
// format plugins at every start, which takes longer than everything else the icon costs.
//   zetl_icon_pixels ICON.png OUTPUT.cpp
#include <QImage>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ICON.png OUTPUT.cpp\n", argv[0]);
    return 2;
  }
  QImage icon;
  if (!icon.load(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "%s: cannot read the PNG image %s\n", argv[0], argv[1]);
    return 1;
  }
  // The format the window system takes the icon in, so nothing converts it at start.
  icon = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);

  QByteArray text = "// Generated from " + QByteArray(argv[1]) +
                    " by zetl_icon_pixels; do not edit.\n" +
                    "#include \"window_icon.h\"\n\nnamespace zetl::app {\nnamespace {\n\n" +
                    "constexpr std::uint32_t Argb[] = {\n";
  for (int y = 0; y < icon.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(icon.constScanLine(y));
    text += "   ";
    for (int x = 0; x < icon.width(); ++x) text += " 0x" + QByteArray::number(row[x], 16) + "u,";
    text += '\n';
  }
  text += "};\n\n}  // namespace\n\nconst TIconPixels WindowIconPixels{" +
          QByteArray::number(icon.width()) + ", " + QByteArray::number(icon.height()) +
          ", Argb};\n\n}  // namespace zetl::app\n";

  QSaveFile output(QString::fromLocal8Bit(argv[2]));
  if (!output.open(QIODevice::WriteOnly) || output.write(text) != text.size() || !output.commit()) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
    return 1;
  }
  return 0;
}
