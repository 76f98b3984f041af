// The 22 lines of the result report.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "antenna_parameters.h"
#include "bilingual_text.h"
#include "language.h"

namespace zetl {

inline constexpr int ReportLineCount = 22;

// The texts the four selectors show when the report is written (UTF-8).
struct TReportSelectorTexts {
  std::string LoopUnit;         // ComboBox5
  std::string WireUnit;         // ComboBox6
  std::string CapacitanceUnit;  // ComboBox7
  std::string Material;         // ComboBox1
};

// The 22 lines in the language: the labels are the language's, padded to the same column; the
// figures, their format and units are the same in either. The selectors' texts are the caller's.
std::array<std::string, ReportLineCount> ReportLines(const TAntennaParameters& p,
                                                     const TReportSelectorTexts& selectors,
                                                     std::string_view decimalSeparator,
                                                     TLanguage language = TLanguage::Czech);

// The report's labels in both languages.
std::span<const TBilingualText> ReportLabelTexts();

}  // namespace zetl
