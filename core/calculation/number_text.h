// How texts become numbers and numbers become texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zetl {

// Integer text: leading spaces (code 32 only), an optional sign, then decimal digits
// within the 32-bit range or a hexadecimal prefix ("$", "x", "X", "0x", "0X") with at most
// 32 significant bits, and nothing after the last digit.
std::optional<int32_t> ParseIntegerText(std::string_view text);
bool IsIntegerText(std::string_view text);
// Strict conversion: raises EConvertError "'<text>' is not a valid integer value".
int32_t StrToInt(std::string_view text);
// Conversion with a default for an invalid text.
int32_t StrToIntDef(std::string_view text, int32_t defaultValue);

// Whole-number text: decimal digits, "-" when negative, nothing else.
std::string IntToStr(int32_t value);

// Decimal number check used on the frequency entry: leading spaces, optional sign, digits,
// optional "." and digits, optional exponent; at least one character after the sign.
bool IsDecimalNumberText(std::string_view text);

// General number format: 15 significant digits (a 16th digit of 5 or more rounds up),
// fixed notation for 0.0001 <= |x| < 1e15, otherwise d.dddE[-]x.
std::string FloatToStr(double value, std::string_view decimalSeparator);
// The same with the decimal separator of the process locale (LC_NUMERIC) at this moment.
std::string FloatToStr(double value);
// The decimal point of the process locale's LC_NUMERIC, "." when none is set.
std::string CurrentDecimalSeparator();

}  // namespace zetl
