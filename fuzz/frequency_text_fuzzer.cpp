// The command line's frequency text on arbitrary bytes, held against a reference that reads
// the same rule with a regular expression and moves the decimal point in the digit string:
// same verdict, same number of hertz. A frequency it accepts also makes an entry that reads
// back to the same hertz.
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "frequency_text.h"
#include "require.h"

namespace {

using zetl::TFrequencyText;
using zetl::fuzz::Require;

TFrequencyText Reference(const std::string& text) {
  using TStatus = TFrequencyText::TStatus;
  static const std::regex rule(R"(([0-9]*)(?:\.([0-9]*))? *(|[hH][zZ]|([kKmMgG])[hH][zZ]))");
  std::smatch match;
  if (!std::regex_match(text, match, rule) || match[1].length() + match[2].length() == 0)
    return {TStatus::NotANumber};
  size_t shift = 0;
  if (match[4].matched) {
    const char prefix = static_cast<char>(match[4].str()[0] | 0x20);
    shift = prefix == 'k' ? 3 : prefix == 'm' ? 6 : 9;
  }
  // Move the point right by the unit's power of ten.
  std::string whole = match[1].str();
  std::string fraction = match[2].str();
  fraction.resize(std::max(fraction.size(), shift), '0');
  whole += fraction.substr(0, shift);
  if (fraction.substr(shift).find_first_not_of('0') != std::string::npos)
    return {TStatus::NotWholeHertz};
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const std::string largest = std::to_string(zetl::MaxFrequencyTextHz);
  if (whole.size() > largest.size() || (whole.size() == largest.size() && whole > largest))
    return {TStatus::TooLarge};
  return {TStatus::Hertz, whole.empty() ? 0 : std::stoll(whole)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TFrequencyText parsed = zetl::ParseFrequencyText(text);
  const TFrequencyText expected = Reference(text);
  Require(parsed.Status == expected.Status);
  Require(parsed.Hz == expected.Hz);

  if (parsed.Status == TFrequencyText::TStatus::Hertz) {
    const zetl::TFrequencyEntry entry = zetl::EntryForFrequency(parsed.Hz);
    if (entry.Fits) {
      static constexpr int64_t Factors[] = {1'000'000'000, 1'000'000, 1'000, 1};
      Require(std::stoll(entry.Text) * Factors[entry.UnitIndex] == parsed.Hz);
      // No larger unit holds it whole.
      for (int32_t larger = 0; larger < entry.UnitIndex; ++larger)
        Require(parsed.Hz % Factors[larger] != 0 || parsed.Hz / Factors[larger] > INT32_MAX);
    } else {
      Require(parsed.Hz > INT32_MAX);
    }
  }
  return 0;
}
