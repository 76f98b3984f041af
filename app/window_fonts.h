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

// The window font (11 px), which every control takes from the window. Set it before the
// controls are made: each then lays out its text once, and the platform's default font
// is never loaded.
void ApplyWindowFont(QWidget& window);
// The labels' own fonts.
void ApplyLabelFonts(Ui::TFORM1& ui);

}  // namespace zetl::app
