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
// controls are made, so each lays out its text once.
void ApplyWindowFont(QWidget& window);

// Makes the window's controls: a new line edit lays out its text once in the application
// font before it takes its own, so while the controls are made the window font stands in
// for the application font, and the application font, which this window never shows, is not
// loaded at start-up. Boxes and other windows keep the application font.
void MakeControlsInWindowFont(QWidget& window, Ui::TFORM1& ui);
// The labels' own fonts.
void ApplyLabelFonts(Ui::TFORM1& ui);

}  // namespace zetl::app
