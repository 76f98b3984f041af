// The twelve keys of the parameter set in nastaveni.ini, in the order they are read and
// written, each with its section, its default and the field it holds.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "antenna_parameters.h"

namespace zetl {

struct TSettingsKey {
  std::string_view Section;
  std::string_view Name;
  int32_t Default;
  // The field: a whole number, or the base capacitance, a double written as a number text.
  int32_t TAntennaParameters::*Integer = nullptr;
  double TAntennaParameters::*Number = nullptr;
};

inline constexpr std::array<TSettingsKey, 12> SettingsKeys{{
    {"PORT", "Port", 2, &TAntennaParameters::PortNumber},
    {"PORT", "Rychlost", 9600, &TAntennaParameters::BaudRate},
    {"PORT", "Pamet", 1, &TAntennaParameters::AutoSend},
    {"Antena", "Prumer smycky", 47, &TAntennaParameters::LoopDiameter},
    {"Antena", "Prumer smycky jednotka", 2, &TAntennaParameters::LoopDiameterUnit},
    {"Antena", "Prumer vodice", 4, &TAntennaParameters::WireDiameter},
    {"Antena", "Prumer vodice jednotka", 3, &TAntennaParameters::WireDiameterUnit},
    {"Antena", "Material", 0, &TAntennaParameters::Material},
    {"Ladici cast", "Parazitni kapacita", 0, nullptr, &TAntennaParameters::ParasiticCapacitance},
    {"Ladici cast", "Parazitni kapacita jednotka", 4,
     &TAntennaParameters::ParasiticCapacitanceUnit},
    // "Horní kmitocet" with the "í" of code page 1250, the file's encoding.
    {"Meze frekvence", "Horn\xED kmitocet", 30000000, &TAntennaParameters::UpperFrequencyLimit},
    {"Meze frekvence", "Dolni kmitocet", 30, &TAntennaParameters::LowerFrequencyLimit},
}};

}  // namespace zetl
