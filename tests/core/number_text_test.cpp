/*
 * Pins down conversions between text and numbers: strict 32-bit integer text, the looser decimal
 * syntax of the frequency entry, and number output with at most 15 significant digits. Tables of
 * named rows feed parameterised tests, and a seeded random test compares the number output with a
 * slower rounding built from printf digits. Tests that pass a separator get the same text under
 * any locale, while those that omit it switch LC_NUMERIC for the whole process. Those therefore
 * run in a fixture that puts the old locale back, which the random test also needs because it uses
 * snprintf and strtod.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "errors.h"

namespace zetl {
namespace {

// ---- Integer text ----

struct TIntegerTextCase {
  // Becomes the last part of the test's name, so it must be unique within the table and use only
  // characters that GoogleTest accepts there.
  const char* Name;
  std::string_view Text;
  // Empty when the text must be refused.
  std::optional<int32_t> Value;
};

class IntegerTextTest : public testing::TestWithParam<TIntegerTextCase> {};

TEST_P(IntegerTextTest, AllThreeConversionsFollowTheRule) {
  const TIntegerTextCase& c = GetParam();
  EXPECT_EQ(ParseIntegerText(c.Text), c.Value);
  EXPECT_EQ(IsIntegerText(c.Text), c.Value.has_value());
  // No row has the value -777, so a fallback cannot pass for a parsed number.
  EXPECT_EQ(StrToIntDef(c.Text, -777), c.Value.value_or(-777));
  if (c.Value) {
    EXPECT_EQ(StrToInt(c.Text), *c.Value);
  } else {
    EXPECT_THROW(StrToInt(c.Text), EConvertError);
  }
}

// Turns into an empty optional in the rows below, so a refused text reads as a word in the table.
constexpr std::nullopt_t Invalid = std::nullopt;

// Decimal text must fit the signed range, but hexadecimal text is a 32-bit pattern: $FFFFFFFF
// reads as -1, and negating $80000000 wraps back to the same smallest value. Up to eight
// significant hex digits fit, so $000000001 is 1 while $1FFFFFFFF is refused. Spaces are skipped
// only before the sign, and other white space is not skipped. The last literal is split in two
// because a hex escape would otherwise take the following 5 as one more digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, IntegerTextTest,
    testing::Values(
        TIntegerTextCase{"Digits", "123", 123}, TIntegerTextCase{"LeadingSpacesSkipped", "   5", 5},
        TIntegerTextCase{"TrailingSpace", "5 ", Invalid},
        TIntegerTextCase{"LeadingTabNotSkipped", "\t5", Invalid},
        TIntegerTextCase{"SpaceAfterSign", "- 5", Invalid}, TIntegerTextCase{"PlusSign", "+5", 5},
        TIntegerTextCase{"MinusZero", "-0", 0},
        TIntegerTextCase{"LeadingZeros", "0000000000002147483647", 2147483647},
        TIntegerTextCase{"Largest", "2147483647", 2147483647},
        TIntegerTextCase{"Smallest", "-2147483648", std::numeric_limits<int32_t>::min()},
        TIntegerTextCase{"AboveLargest", "2147483648", Invalid},
        TIntegerTextCase{"BelowSmallest", "-2147483649", Invalid},
        TIntegerTextCase{"FarAboveLargest", "99999999999999999999999", Invalid},
        TIntegerTextCase{"HexZeroX", "0x2F", 47}, TIntegerTextCase{"HexDollar", "$2f", 47},
        TIntegerTextCase{"HexX", "x10", 16}, TIntegerTextCase{"HexUpperX", "X10", 16},
        TIntegerTextCase{"HexZeroUpperX", "0XaB", 171}, TIntegerTextCase{"HexNegated", "-$10", -16},
        TIntegerTextCase{"HexSpacesAndSign", "  -0x1", -1},
        TIntegerTextCase{"HexAllOnes", "$FFFFFFFF", -1},
        TIntegerTextCase{"HexSignBit", "$80000000", std::numeric_limits<int32_t>::min()},
        TIntegerTextCase{"HexSignBitNegated", "-$80000000", std::numeric_limits<int32_t>::min()},
        TIntegerTextCase{"HexLeadingZerosDoNotCount", "$000000001", 1},
        TIntegerTextCase{"HexNineSignificantDigits", "$1FFFFFFFF", Invalid},
        TIntegerTextCase{"HexPrefixAlone", "$", Invalid},
        TIntegerTextCase{"HexZeroXAlone", "0x", Invalid},
        TIntegerTextCase{"HexBadDigit", "$1G", Invalid},
        TIntegerTextCase{"DecimalPoint", "3.5", Invalid},
        TIntegerTextCase{"TrailingPoint", "7.", Invalid},
        TIntegerTextCase{"Exponent", "1e6", Invalid}, TIntegerTextCase{"Empty", "", Invalid},
        TIntegerTextCase{"SpacesOnly", "   ", Invalid}, TIntegerTextCase{"LoneSign", "-", Invalid},
        TIntegerTextCase{"TwoSigns", "+-5", Invalid},
        TIntegerTextCase{"NonAsciiLetter", "5\xC3\xA9", Invalid},
        TIntegerTextCase{"NonBreakingSpace",
                         "\xC2\xA0"
                         "5",
                         Invalid}),
    [](const auto& row) { return std::string(row.param.Name); });

// The message must quote the text untouched: " 7 " keeps both spaces, and an empty text leaves two
// adjacent quotes.
TEST(StrToIntTest, ErrorNamesTheTextAsEntered) {
  for (const std::string text : {"3.5", "", " 7 ", "Měď"}) {
    try {
      StrToInt(text);
      // This failure does not leave the loop, so the remaining texts are still tried.
      ADD_FAILURE() << "no error for '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), "'" + text + "' is not a valid integer value");
    }
  }
}

// ---- Whole-number text ----

TEST(IntToStrTest, WritesDigitsWithSignAndReadsBack) {
  const struct {
    int32_t Value;
    const char* Text;
  } cases[] = {{0, "0"},
               {-5, "-5"},
               {7000000, "7000000"},
               {2147483647, "2147483647"},
               {std::numeric_limits<int32_t>::min(), "-2147483648"}};
  for (const auto& c : cases) {
    EXPECT_EQ(IntToStr(c.Value), c.Text);
    // The smallest value is the hard one on the way back: its magnitude, 2147483648, does not fit
    // in a positive int32_t.
    EXPECT_EQ(StrToInt(IntToStr(c.Value)), c.Value);
  }
}

// ---- Decimal number text (the frequency entry) ----

struct TDecimalTextCase {
  const char* Name;
  std::string_view Text;
  // Concerns the form only; a valid text may still be too large for an integer.
  bool Valid;
};

class DecimalNumberTextTest : public testing::TestWithParam<TDecimalTextCase> {};

TEST_P(DecimalNumberTextTest, Check) {
  EXPECT_EQ(IsDecimalNumberText(GetParam().Text), GetParam().Valid);
}

// Digits may be missing before the exponent mark but not after it: "E5" passes and "5E" fails. A
// sign needs something behind it, though a bare point is enough, so "-." passes and "-" fails. The
// hexadecimal forms that integer text allows are refused here, and so is a comma, whatever the
// locale.
INSTANTIATE_TEST_SUITE_P(
    Texts, DecimalNumberTextTest,
    testing::Values(
        TDecimalTextCase{"Digits", "7", true}, TDecimalTextCase{"LeadingSpaces", "  7", true},
        TDecimalTextCase{"Plus", "+7", true}, TDecimalTextCase{"Minus", "-7", true},
        TDecimalTextCase{"TrailingPoint", "7.", true}, TDecimalTextCase{"PointAlone", ".", true},
        TDecimalTextCase{"SignAndPoint", "-.", true}, TDecimalTextCase{"ExponentAlone", "E5", true},
        TDecimalTextCase{"Fraction", "3.5", true},
        TDecimalTextCase{"FullForm", "  -12.50e+03", true},
        TDecimalTextCase{"LowerExponent", "1e6", true},
        TDecimalTextCase{"OutOfIntegerRange", "99999999999", true},
        TDecimalTextCase{"Empty", "", false}, TDecimalTextCase{"SpacesOnly", "  ", false},
        TDecimalTextCase{"LoneSign", "-", false},
        TDecimalTextCase{"ExponentWithoutDigits", "5E", false},
        TDecimalTextCase{"ExponentSignWithoutDigits", "5e+", false},
        TDecimalTextCase{"Letter", "7x", false}, TDecimalTextCase{"TwoPoints", "1.2.3", false},
        TDecimalTextCase{"TrailingSpace", "7 ", false},
        TDecimalTextCase{"LeadingTab", "\t7", false}, TDecimalTextCase{"Comma", "3,5", false},
        TDecimalTextCase{"HexDollar", "$10", false}, TDecimalTextCase{"HexZeroX", "0x10", false},
        TDecimalTextCase{"NonAscii", "7\xC2\xB5", false}),
    [](const auto& row) { return std::string(row.param.Name); });

// ---- General number format ----

struct TFloatTextCase {
  const char* Name;
  double Value;
  const char* Text;
};

class FloatToStrTest : public testing::TestWithParam<TFloatTextCase> {};

TEST_P(FloatToStrTest, PointSeparator) {
  EXPECT_EQ(FloatToStr(GetParam().Value, "."), GetParam().Text);
}

// Values from 0.0001 up to below 1E15 are written in full, others with an exponent that has no
// plus sign or padding. Rounding comes before that choice: 999999999999999.5 rounds up to 1E15 and
// so takes the exponent form. A tie moves up, not to the even digit: 1234567890123445 has 5 as its
// sixteenth digit and gives ...345, where rounding to even would leave ...344. Negative zero loses
// its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatToStrTest,
    testing::Values(
        TFloatTextCase{"Zero", 0.0, "0"}, TFloatTextCase{"NegativeZero", -0.0, "0"},
        TFloatTextCase{"Frequency", 7000000, "7000000"},
        TFloatTextCase{"Conductivity", 56000000, "56000000"},
        TFloatTextCase{"Permeability", 0.99999, "0.99999"},
        TFloatTextCase{"SmallestFixed", 0.0001, "0.0001"},
        TFloatTextCase{"BelowSmallestFixed", 0.00009, "9E-5"},
        TFloatTextCase{"VacuumPermeability", 1.2566370614359173e-06, "1.25663706143592E-6"},
        TFloatTextCase{"LargestFixed", 123456789012345, "123456789012345"},
        TFloatTextCase{"PowerOfTen15", 1e15, "1E15"},
        TFloatTextCase{"SixteenDigits", 1234567890123456, "1.23456789012346E15"},
        TFloatTextCase{"TieRoundsUp", 1234567890123445, "1.23456789012345E15"},
        TFloatTextCase{"RoundingCarriesIntoExponent", 999999999999999.5, "1E15"},
        TFloatTextCase{"NegativeFraction", -2.5, "-2.5"}, TFloatTextCase{"OneTenth", 0.1, "0.1"},
        TFloatTextCase{"OneThird", 1.0 / 3, "0.333333333333333"},
        TFloatTextCase{"TwoThirds", 2.0 / 3, "0.666666666666667"},
        TFloatTextCase{"PaddedInteger", 1e14, "100000000000000"},
        TFloatTextCase{"Hundred", 100, "100"},
        TFloatTextCase{"SmallWithDigits", 0.00012345, "0.00012345"},
        // Exact digits ...645613...: the 16th digit is 4, so it rounds down, although the
        // value rounded to 16 digits first would end in 5.
        TFloatTextCase{"SixteenthDigitDecides", 12.851781154676646, "12.8517811546766"},
        // Exact digits ...1434999969...: 20 rounded digits would read ...14350000.
        TFloatTextCase{"SixteenthDigitBeforeNines", 517.3102648001435, "517.310264800143"},
        TFloatTextCase{"Tiny", 1e-300, "1E-300"},
        TFloatTextCase{"Largest", std::numeric_limits<double>::max(), "1.79769313486232E308"},
        TFloatTextCase{"SmallestSubnormal", std::numeric_limits<double>::denorm_min(),
                       "4.94065645841247E-324"},
        TFloatTextCase{"NegativeScientific", -1.5e-7, "-1.5E-7"},
        TFloatTextCase{"Infinity", std::numeric_limits<double>::infinity(), "INF"},
        TFloatTextCase{"NegativeInfinity", -std::numeric_limits<double>::infinity(), "-INF"},
        TFloatTextCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "NAN"}),
    [](const auto& row) { return std::string(row.param.Name); });

// The digits from the full exact expansion, rounded by the rule: a slow way to the same
// decimal number. Written back as a double for comparison: two different decimals of at
// most 15 significant digits never read as the same normal double.
double ReferenceRounding(double value) {
  // A finite double has at most 767 significant digits, so 800 decimals show its exact value.
  // Sign, point, digits and exponent stay far below 1000 characters.
  std::array<char, 1000> exact{};
  std::snprintf(exact.data(), exact.size(), "%.800e", value);
  const std::string text(exact.data());
  const size_t signLength = text[0] == '-' ? 1 : 0;
  // Sixteen digits: the one before the point and fifteen after it, with the point skipped.
  std::string digits = text.substr(signLength, 1) + text.substr(signLength + 2, 15);
  int exponent = std::stoi(text.substr(text.find('e') + 1));
  // As the digits are exact, the sixteenth alone tells whether the rest is at least half a unit.
  // The sign is set aside, so negative ties move away from zero.
  if (digits[15] >= '5') {
    long long n = std::stoll(digits.substr(0, 15)) + 1;
    // 999999999999999 + 1 has sixteen digits. Dividing by ten brings back fifteen, and the
    // exponent takes up the factor.
    if (n == 1000000000000000LL) {
      n /= 10;
      ++exponent;
    }
    digits = std::to_string(n);
  }
  // Without a carry the string still holds the sixteenth digit, which the length of 14 cuts off.
  // The point is written literally, so strtod needs a locale with a decimal point.
  const std::string rounded = text.substr(0, signLength) + digits.substr(0, 1) + "." +
                              digits.substr(1, 14) + "e" + std::to_string(exponent);
  return std::strtod(rounded.c_str(), nullptr);
}

TEST(FloatToStrPropertyTest, MatchesTheExactExpansionRoundedHalfUp) {
  // A fixed seed repeats the same values in every run, so a failure can be reproduced.
  std::mt19937_64 random(2024);
  auto check = [](double value) {
    // Comparing parsed doubles checks digits and magnitude, not the notation. The assertion
    // returns from the lambda only, so the loop goes on.
    ASSERT_EQ(std::strtod(FloatToStr(value, ".").c_str(), nullptr), ReferenceRounding(value))
        << std::hexfloat << value << " gives " << FloatToStr(value, ".");
  };
  for (int i = 0; i < 5000; ++i) {
    // Any normal double, and short decimals, whose expansions end in long runs of 0 or 9.
    const double anyBits = std::bit_cast<double>(random());
    // Leaves out infinities, NaN, zero and subnormals; subnormals hold too few digits to tell
    // 15-digit decimals apart.
    if (std::isnormal(anyBits)) check(anyBits);
    // Up to 17 digits with an exponent from -40 to 39. The cast comes before the subtraction,
    // which would wrap around in unsigned arithmetic.
    const auto shortDecimal = std::to_string(random() % 100000000000000000ULL) + "e" +
                              std::to_string(static_cast<int>(random() % 80) - 40);
    check(std::strtod(shortDecimal.c_str(), nullptr));
  }
}

// Only the decimal point is replaced, so a whole number shows no separator.
TEST(FloatToStrSeparatorTest, SeparatorIsUsedInBothNotations) {
  EXPECT_EQ(FloatToStr(0.99999, ","), "0,99999");
  EXPECT_EQ(FloatToStr(1.2566370614359173e-06, ","), "1,25663706143592E-6");
  EXPECT_EQ(FloatToStr(7000000, ","), "7000000");
  EXPECT_EQ(FloatToStr(-0.0001, ","), "-0,0001");
}

// Pins LC_NUMERIC for one test and restores it afterwards.
class NumericLocaleTest : public testing::Test {
 protected:
  // A null locale only asks for the current name. It is copied because later setlocale calls may
  // overwrite the returned text.
  void SetUp() override { Saved_ = std::setlocale(LC_NUMERIC, nullptr); }
  void TearDown() override { std::setlocale(LC_NUMERIC, Saved_.c_str()); }

 private:
  std::string Saved_;
};

TEST_F(NumericLocaleTest, CLocaleGivesPoint) {
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  EXPECT_EQ(CurrentDecimalSeparator(), ".");
  // With no separator argument, the current locale's separator is used.
  EXPECT_EQ(FloatToStr(2.5), "2.5");
}

TEST_F(NumericLocaleTest, CommaLocaleGivesComma) {
  // A failed setlocale changes nothing, so the second name is tried from the same state. With
  // neither installed the test is skipped, not failed, and TearDown still runs.
  if (std::setlocale(LC_NUMERIC, "cs_CZ.UTF-8") == nullptr &&
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) {
    GTEST_SKIP() << "no locale with a decimal comma is installed (cs_CZ.UTF-8, de_DE.UTF-8)";
  }
  EXPECT_EQ(CurrentDecimalSeparator(), ",");
  EXPECT_EQ(FloatToStr(2.5), "2,5");
}

}  // namespace
}  // namespace zetl
