// The tuning readout as the operator reads it, in the window and on the command line.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bank_knowledge.h"
#include "bilingual_text.h"
#include "language.h"
#include "tuning_readout.h"

namespace zetl {

// The readout in the language (Czech in UTF-8), its figures and its warnings apart, so that a
// caller that shows the warnings otherwise need not tell them from the figures.
struct TReadoutText {
  // Labelled lines with units, each figure rounded to what it is worth, after a first line
  // that says where the byte's resonance is known from.
  std::vector<std::string> Figures;
  // One line when a resonance lies outside the bandwidth, one when the frequency lies
  // outside the bank's range.
  std::vector<std::string> Warnings;
};

TReadoutText ReadoutText(const TTuningReadout& readout, std::string_view decimalSeparator,
                         TBankKnowledge knowledge, TLanguage language = TLanguage::Czech);

// The figures, then the warnings: the readout as one list of lines.
std::vector<std::string> ReadoutLines(const TTuningReadout& readout,
                                      std::string_view decimalSeparator, TBankKnowledge knowledge,
                                      TLanguage language = TLanguage::Czech);

// The words of the readout's lines in both languages.
std::span<const TBilingualText> ReadoutPhraseTexts();

// A frequency as the readout writes it: kHz to 10 Hz ("7 036,14 kHz"); below 1 kHz in Hz.
std::string FrequencyText(double hz, std::string_view decimalSeparator);

}  // namespace zetl
