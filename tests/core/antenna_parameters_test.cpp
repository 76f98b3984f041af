/*
 * Pins down the antenna parameter arithmetic: the powers used as unit factors, the tables that
 * turn a unit or material index into values, and the eight capacitor bank weights. Most computed
 * or looked-up doubles are compared through Bits, so a result that is off in its last place fails
 * even though it prints the same. The selectors report through reference arguments, so their tests
 * preload those variables to tell a store from an untouched value.
 */
#include "antenna_parameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "errors.h"

namespace zetl {
namespace {

uint64_t Bits(double value) { return std::bit_cast<uint64_t>(value); }

struct TPowerCase {
  // Becomes part of the generated test name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* Name;
  int32_t Base;
  int32_t Exponent;
  double Expected;  // compared bit for bit
};

class MocninaTest : public testing::TestWithParam<TPowerCase> {};

TEST_P(MocninaTest, IsTheNearestDouble) {
  const TPowerCase& c = GetParam();
  EXPECT_EQ(Bits(mocnina(c.Base, c.Exponent)), Bits(c.Expected));
}

// Together the rows fix the result as one over Base to the absolute Exponent, with zero counted as
// one: exponents -3 and 3 both give 0.001, and -2 cubed is -8, giving -0.125.
INSTANTIATE_TEST_SUITE_P(
    Powers, MocninaTest,
    testing::Values(TPowerCase{"Deci", 10, -1, 0.1}, TPowerCase{"Centi", 10, -2, 0.01},
                    TPowerCase{"Milli", 10, -3, 0.001}, TPowerCase{"Micro", 10, -6, 1e-6},
                    TPowerCase{"Nano", 10, -9, 1e-9}, TPowerCase{"Pico", 10, -12, 1e-12},
                    TPowerCase{"SignOfExponentIgnored", 10, 3, 0.001},
                    TPowerCase{"ExponentZeroActsAsOne", 10, 0, 0.1},
                    TPowerCase{"NegativeBaseOddPower", -2, -3, -0.125}),
    [](const auto& row) { return std::string(row.param.Name); });

// Multiplying by 4 changes only the binary exponent, so no rounding is added and the product is
// exact only if the power itself is.
TEST(MocninaTest, FourPicofaradsIsTheNearestDouble) {
  EXPECT_EQ(Bits(mocnina(10, -12) * 4), Bits(4e-12));
}

TEST(MocninaTest, ArgumentsNoCallerPassesRaiseInsteadOfReturningInfinity) {
  EXPECT_THROW(mocnina(0, -3), EZeroDivide);
  EXPECT_THROW(mocnina(10, -400), EOverflow);
}

TEST(VacuumPermeabilityTest, BitPattern) {
  EXPECT_EQ(Bits(VacuumPermeabilityValue), 0x3EB515370F99F6CBu);
}

TEST(UnitSelectionTest, LengthRowsStoreIndexAndFactor) {
  const double factors[] = {1.0, 0.1, 0.01, 0.001};
  for (int32_t index = 0; index < 4; ++index) {
    // No row holds -9, so a selector that returns true without storing is caught.
    int32_t unit = -9;
    double factor = -9;
    EXPECT_TRUE(SelectLengthUnit(index, unit, factor));
    EXPECT_EQ(unit, index);
    EXPECT_EQ(Bits(factor), Bits(factors[index])) << LengthUnitItems[static_cast<size_t>(index)];
  }
}

TEST(UnitSelectionTest, CapacitanceRowsStoreIndexAndFactor) {
  const double factors[] = {1.0, 1e-3, 1e-6, 1e-9, 1e-12};
  for (int32_t index = 0; index < 5; ++index) {
    int32_t unit = -9;
    double factor = -9;
    EXPECT_TRUE(SelectCapacitanceUnit(index, unit, factor));
    EXPECT_EQ(unit, index);
    EXPECT_EQ(Bits(factor), Bits(factors[index]))
        << CapacitanceUnitItems[static_cast<size_t>(index)];
  }
}

TEST(UnitSelectionTest, FrequencyRowsStoreWholeFactors) {
  const int32_t factors[] = {1000000000, 1000000, 1000, 1};
  for (int32_t index = 0; index < 4; ++index) {
    int32_t factor = -9;
    EXPECT_TRUE(SelectFrequencyUnit(index, factor));
    EXPECT_EQ(factor, factors[index]) << FrequencyUnitItems[static_cast<size_t>(index)];
  }
}

TEST(UnitSelectionTest, IndexOutsideTheTableChangesNothing) {
  // Index 4 is the first past the four length rows but still valid for capacitance, whose loop
  // below starts at 5.
  for (const int32_t index : {4, -1, 1000}) {
    int32_t unit = 2;
    double factor = 0.0;
    EXPECT_FALSE(SelectLengthUnit(index, unit, factor));
    EXPECT_EQ(unit, 2);
    EXPECT_EQ(factor, 0.0);
  }
  for (const int32_t index : {5, -1}) {
    int32_t unit = 4;
    double factor = 1e-12;
    EXPECT_FALSE(SelectCapacitanceUnit(index, unit, factor));
    EXPECT_EQ(unit, 4);
    EXPECT_EQ(factor, 1e-12);
  }
  for (const int32_t index : {4, -1}) {
    int32_t frequencyFactor = 1000;
    EXPECT_FALSE(SelectFrequencyUnit(index, frequencyFactor));
    EXPECT_EQ(frequencyFactor, 1000);
  }
}

TEST(MaterialSelectionTest, RowsAndOtherValues) {
  TAntennaParameters p;
  SelectMaterial(p, 0);
  EXPECT_EQ(p.RelativePermeability, 0.99999);
  EXPECT_EQ(p.Conductivity, 56000000.0);
  SelectMaterial(p, 1);
  EXPECT_EQ(p.RelativePermeability, 1.000023);
  EXPECT_EQ(p.Conductivity, 37000000.0);
  // Runs after row 1, so falling back to row 0 or clearing the fields would show.
  for (const int32_t other : {2, -1}) {
    SelectMaterial(p, other);
    EXPECT_EQ(p.RelativePermeability, 1.000023);
    EXPECT_EQ(p.Conductivity, 37000000.0);
  }
  EXPECT_EQ(p.Material, 0) << "the selection leaves the Material field to its caller";
}

TEST(BankWeightsTest, FourToFiveHundredTwelvePicofarads) {
  TAntennaParameters p;
  FillBankWeights(p);
  // Each weight doubles the one before, from 4 pF at index 0 to 4 * 2^7 = 512 pF at index 7.
  const double expected[] = {4e-12, 8e-12, 1.6e-11, 3.2e-11, 6.4e-11, 1.28e-10, 2.56e-10, 5.12e-10};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(Bits(p.BankWeights[i]), Bits(expected[i])) << i;
}

}  // namespace
}  // namespace zetl
