// Integer texts and the decimal-number check on arbitrary bytes, held against the plain
// reference of the rules: same verdict, same value, the strict conversion's exact message.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "errors.h"
#include "number_text.h"
#include "reference_rules.h"
#include "require.h"

namespace {

using zetl::fuzz::Require;

void CheckIntegerText(std::string_view text, int32_t defaultValue) {
  const std::optional<int32_t> expected = zetl::fuzz::ReferenceIntegerText(text);
  Require(zetl::ParseIntegerText(text) == expected);
  Require(zetl::IsIntegerText(text) == expected.has_value());
  Require(zetl::StrToIntDef(text, defaultValue) == expected.value_or(defaultValue));
  try {
    const int32_t value = zetl::StrToInt(text);
    Require(expected == value);
  } catch (const zetl::EConvertError& error) {
    Require(!expected);
    // The message is a C string: a NUL byte in the text ends it there.
    const std::string message = "'" + std::string(text) + "' is not a valid integer value";
    Require(std::string(error.what()) == message.c_str());
  }
}

// The whole-number text is the plain decimal form and reads back to the same number.
void CheckWholeNumberText(int32_t value) {
  const std::string text = zetl::IntToStr(value);
  Require(text == std::to_string(value));
  Require(zetl::ParseIntegerText(text) == value);
}

// A decimal number is a whole number exactly when it is signed digits within the range.
void CheckDecimalNumberText(std::string_view text) {
  const bool expected = zetl::fuzz::ReferenceDecimalNumberText(text);
  Require(zetl::IsDecimalNumberText(text) == expected);
  if (expected) {
    Require(zetl::IsIntegerText(text) ==
            (zetl::fuzz::ReferenceSignedDigits(text) && zetl::fuzz::ReferenceIntegerText(text)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reference's regular expressions recurse per character; longer texts add nothing.
  if (size > 512) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  int32_t number = 0;
  std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
  CheckIntegerText(text, number);
  CheckWholeNumberText(number);
  CheckDecimalNumberText(text);
  return 0;
}
