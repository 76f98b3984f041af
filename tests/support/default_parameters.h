// The parameter set as the start-up fill leaves it when there is no settings file.
#pragma once

#include "antenna_parameters.h"

namespace zetl::testing_support {

inline TAntennaParameters DefaultParameters() {
  TAntennaParameters p;
  p.TurnCount = 1;
  p.VacuumPermeability = VacuumPermeabilityValue;
  p.PortNumber = 2;
  p.BaudRate = 9600;
  p.AutoSend = 1;
  p.LoopDiameter = 47;
  p.WireDiameter = 4;
  p.Material = 0;
  p.ParasiticCapacitance = 0;
  p.UpperFrequencyLimit = 30000000;
  p.LowerFrequencyLimit = 30;
  SelectMaterial(p, 0);
  SelectLengthUnit(2, p.LoopDiameterUnit, p.LoopUnitFactor);                      // cm
  SelectLengthUnit(3, p.WireDiameterUnit, p.WireUnitFactor);                      // mm
  SelectCapacitanceUnit(4, p.ParasiticCapacitanceUnit, p.CapacitanceUnitFactor);  // pF
  FillBankWeights(p);
  return p;
}

}  // namespace zetl::testing_support
