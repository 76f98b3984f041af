// The window's fonts at their pixel heights, with Debian fonts standing in for the
// Windows ones.
#pragma once

class QWidget;
namespace Ui {
class TFORM1;
}

namespace zetl::app {

// Liberation Sans has Arial's metrics and stands for both "MS Sans Serif" and "Arial";
// Carlito, a humanist sans of the same build, stands for "Corbel".
inline constexpr const char* SansSerifFamily = "Liberation Sans";
inline constexpr const char* ArialFamily = "Liberation Sans";
inline constexpr const char* CorbelFamily = "Carlito";

// The window font (11 px) for window and every control, and the labels' own fonts.
void ApplyWindowFonts(QWidget& window, Ui::TFORM1& ui);

}  // namespace zetl::app
