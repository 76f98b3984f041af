// The one parameter set of the program, its unit and material tables and the bank weights.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "bilingual_text.h"

namespace zetl {

// Field order and types are those of the program's record: 32-bit signed integers, doubles.
struct TAntennaParameters {
  double SkinDepth = 0;
  double WireResistance = 0;
  double Inductance = 0;
  double Capacitance = 0;
  double VacuumPermeability = 0;
  double RelativePermeability = 0;
  double Conductivity = 0;
  double WireLength = 0;
  double LoopUnitFactor = 0;
  double WireUnitFactor = 0;
  double CapacitanceUnitFactor = 0;
  double Frequency = 0;
  double ParasiticCapacitance = 0;
  int32_t LoopDiameter = 0;
  int32_t WireDiameter = 0;
  int32_t TurnCount = 0;
  int32_t FrequencyFactor = 0;
  int32_t LoopDiameterUnit = 0;
  int32_t WireDiameterUnit = 0;
  int32_t ParasiticCapacitanceUnit = 0;
  int32_t UpperFrequencyLimit = 0;
  int32_t LowerFrequencyLimit = 0;
  std::array<double, 8> BankWeights{};
  int32_t PortNumber = 0;
  int32_t BaudRate = 0;
  int32_t ControlByte = 0;
  int32_t AutoSend = 0;
  int32_t Material = 0;
};

// 4 pi x 10^-7 H/m, bit pattern 3EB515370F99F6CB.
inline constexpr double VacuumPermeabilityValue = 1.2566370614359173e-06;

// Selector items, in selector order. Texts are UTF-8.
inline constexpr std::array<std::string_view, 4> LengthUnitItems{"m", "dm", "cm", "mm"};
inline constexpr std::array<std::string_view, 5> CapacitanceUnitItems{"F", "mF", "uF", "nF", "pF"};
inline constexpr std::array<std::string_view, 4> FrequencyUnitItems{"GHz", "MHz", "kHz", "Hz"};
// The materials' names, in the rows of the material selector (ComboBox1).
inline constexpr std::array<TBilingualText, 2> MaterialTexts{{
    {"Měď", "Copper"},
    {"Hliník", "Aluminium"},
}};
inline constexpr std::array<std::string_view, 2> MaterialItems{MaterialTexts[0].Czech,
                                                               MaterialTexts[1].Czech};
inline constexpr int32_t DefaultFrequencyUnitIndex = 1;  // "MHz"

// 1 / base^|exponent|: the sign of the exponent is not looked at.
double mocnina(int32_t base, int32_t exponent);

// Unit selection: an index that is a row of the table stores the index and the row's
// factor; any other index leaves both as they are. Returns whether the index was a row.
bool SelectLengthUnit(int32_t index, int32_t& unitField, double& factorField);
bool SelectCapacitanceUnit(int32_t index, int32_t& unitField, double& factorField);
bool SelectFrequencyUnit(int32_t index, int32_t& frequencyFactor);

// Material 0 stores copper's constants, 1 aluminium's; any other value changes nothing.
void SelectMaterial(TAntennaParameters& p, int32_t material);

// BankWeights[i] = mocnina(10, -12) * 2^(i+2): 4 pF ... 512 pF in farads.
void FillBankWeights(TAntennaParameters& p);

}  // namespace zetl
