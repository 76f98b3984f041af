/*
 * Turns selector rows into unit factors and material constants, and fills the bank weights. Each
 * selector checks its row before it writes, so an index outside the table leaves the caller's
 * earlier choice standing. Length and capacitance rows share one template, which gets its factors
 * from mocnina, as the bank weights do; frequency rows are whole multipliers.
 */
#include "antenna_parameters.h"

#include <cmath>
#include <cstdlib>

#include "errors.h"

namespace zetl {

namespace {

// Rows of the unit tables as powers of ten (factor 10^-n; row 0 is the constant 1.0).
constexpr std::array<int32_t, LengthUnitItems.size()> LengthUnitExponents{0, -1, -2, -3};
constexpr std::array<int32_t, CapacitanceUnitItems.size()> CapacitanceUnitExponents{0, -3, -6, -9,
                                                                                    -12};
// Hertz per unit, kept as integers; the largest still fits int32_t.
constexpr std::array<int32_t, FrequencyUnitItems.size()> FrequencyUnitFactors{1000000000, 1000000,
                                                                              1000, 1};

struct TMaterialConstants {
  double RelativePermeability;
  double Conductivity;
};
constexpr std::array<TMaterialConstants, MaterialItems.size()> MaterialTable{{
    {0.99999, 56000000},   // copper
    {1.000023, 37000000},  // aluminium
}};

template <size_t N>
bool SelectPowerOfTenUnit(const std::array<int32_t, N>& exponents, int32_t index,
                          int32_t& unitField, double& factorField) {
  if (index < 0 || static_cast<size_t>(index) >= N) return false;
  const int32_t exponent = exponents[static_cast<size_t>(index)];
  unitField = index;
  // Row 0 needs its own 1.0: mocnina(10, 0) would give 0.1, since its product starts from the base
  // itself.
  factorField = exponent == 0 ? 1.0 : mocnina(10, exponent);
  return true;
}

}  // namespace

double mocnina(int32_t base, int32_t exponent) {
  // Widened first, because the absolute value of the lowest int32_t does not fit 32 bits.
  const int64_t n = std::llabs(int64_t{exponent});
  // The first power is already here, so n - 1 multiplications remain: for (10, -3) x goes 10, 100,
  // 1000 and the result is 0.001.
  double x = base;
  for (int64_t i = 1; i < n; ++i) {
    x = base * x;
    if (std::isinf(x)) throw EOverflow();
  }
  // Base 0 stays 0 through the loop and ends here.
  if (x == 0) throw EZeroDivide();
  return 1.0 / x;
}

bool SelectLengthUnit(int32_t index, int32_t& unitField, double& factorField) {
  return SelectPowerOfTenUnit(LengthUnitExponents, index, unitField, factorField);
}

bool SelectCapacitanceUnit(int32_t index, int32_t& unitField, double& factorField) {
  return SelectPowerOfTenUnit(CapacitanceUnitExponents, index, unitField, factorField);
}

bool SelectFrequencyUnit(int32_t index, int32_t& frequencyFactor) {
  if (index < 0 || static_cast<size_t>(index) >= FrequencyUnitFactors.size()) return false;
  frequencyFactor = FrequencyUnitFactors[static_cast<size_t>(index)];
  return true;
}

void SelectMaterial(TAntennaParameters& p, int32_t material) {
  if (material < 0 || static_cast<size_t>(material) >= MaterialTable.size()) return;
  const TMaterialConstants& row = MaterialTable[static_cast<size_t>(material)];
  p.RelativePermeability = row.RelativePermeability;
  p.Conductivity = row.Conductivity;
}

void FillBankWeights(TAntennaParameters& p) {
  const double picofarad = mocnina(10, -12);
  for (size_t i = 0; i < p.BankWeights.size(); ++i) {
    p.BankWeights[i] = picofarad * static_cast<double>(4u << i);
  }
}

}  // namespace zetl
