// The Calculate command on arbitrary parameter sets and entries. Every press ends in one of
// the three outcomes or one of the four errors; the control byte stays a byte and changes
// only on an accepted calculation, where it is the greedy split of what is left over, and
// the report can be written.
//
// Input: a first line of twelve integers (LoopDiameter, LoopDiameterUnit, WireDiameter,
// WireDiameterUnit, Material, ParasiticCapacitance, ParasiticCapacitanceUnit,
// UpperFrequencyLimit, LowerFrequencyLimit, the frequency unit index, the FrequencyFactor
// and ControlByte left by an earlier press), filled in as the start-up fill does; then
// optionally a line "~" with six reals (loop, wire and capacitance unit factors,
// RelativePermeability, Conductivity, VacuumPermeability) put in as they are; the rest is
// the text of the frequency entry.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "antenna_parameters.h"
#include "errors.h"
#include "number_text.h"
#include "reference_rules.h"
#include "report.h"
#include "require.h"
#include "tuning.h"

namespace {

using zetl::fuzz::Require;

// The first line of input, taken off the front.
std::string TakeLine(std::string_view& input) {
  const size_t end = input.find('\n');
  const std::string line(input.substr(0, end));
  input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  return line;
}

// Up to N numbers read with strtod, missing ones 0.
template <size_t N>
std::array<double, N> Numbers(const std::string& line) {
  std::array<double, N> numbers{};
  const char* position = line.c_str();
  for (double& number : numbers) {
    char* end = nullptr;
    number = std::strtod(position, &end);
    if (end == position) break;
    position = end;
  }
  return numbers;
}

// Wraps as a 32-bit field would hold the low bits of a larger number.
int32_t Int32(double number) {
  if (!std::isfinite(number) || std::fabs(number) >= 0x1p63) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(number)));
}

struct TPress {
  zetl::TAntennaParameters Parameters;
  int32_t FrequencyUnitIndex = 0;
  std::string Entry;
};

// Nothing for a line of reals with one that is not finite: no parameter set holds those.
std::optional<TPress> ReadPress(std::string_view input) {
  TPress press;
  auto& p = press.Parameters;
  const auto fields = Numbers<12>(TakeLine(input));
  p.TurnCount = 1;
  p.VacuumPermeability = zetl::VacuumPermeabilityValue;
  p.LoopDiameter = Int32(fields[0]);
  p.LoopDiameterUnit = Int32(fields[1]);
  p.WireDiameter = Int32(fields[2]);
  p.WireDiameterUnit = Int32(fields[3]);
  p.Material = Int32(fields[4]);
  p.ParasiticCapacitance = Int32(fields[5]);
  p.ParasiticCapacitanceUnit = Int32(fields[6]);
  p.UpperFrequencyLimit = Int32(fields[7]);
  p.LowerFrequencyLimit = Int32(fields[8]);
  press.FrequencyUnitIndex = Int32(fields[9]);
  p.FrequencyFactor = Int32(fields[10]);
  p.ControlByte = Int32(fields[11]) & 0xFF;

  zetl::SelectMaterial(p, p.Material == 0 ? 0 : 1);
  zetl::FillBankWeights(p);
  zetl::SelectLengthUnit(p.LoopDiameterUnit, p.LoopDiameterUnit, p.LoopUnitFactor);
  zetl::SelectLengthUnit(p.WireDiameterUnit, p.WireDiameterUnit, p.WireUnitFactor);
  zetl::SelectCapacitanceUnit(p.ParasiticCapacitanceUnit, p.ParasiticCapacitanceUnit,
                              p.CapacitanceUnitFactor);

  if (input.starts_with('~')) {
    const std::string line = TakeLine(input);
    const auto reals = Numbers<6>(line.substr(1));
    for (double real : reals) {
      if (!std::isfinite(real)) return std::nullopt;
    }
    p.LoopUnitFactor = reals[0];
    p.WireUnitFactor = reals[1];
    p.CapacitanceUnitFactor = reals[2];
    p.RelativePermeability = reals[3];
    p.Conductivity = reals[4];
    p.VacuumPermeability = reals[5];
  }
  press.Entry = input;
  return press;
}

// Largest step first, nothing rounded up: what is switched in never exceeds what is left
// over, and less than the smallest step remains unless the whole bank is in.
void CheckBankSplit(const zetl::TAntennaParameters& p) {
  const long double baseCapacitance = static_cast<long double>(p.ParasiticCapacitance) *
                                      static_cast<long double>(p.CapacitanceUnitFactor);
  const double remaining =
      static_cast<double>(static_cast<long double>(p.Capacitance) - baseCapacitance);
  if (std::isnan(remaining)) return Require(p.ControlByte == 0);
  double switchedIn = 0;
  for (int k = 0; k < 8; ++k) {
    if (zetl::BankStepSwitchedIn(p.ControlByte, k))
      switchedIn += p.BankWeights[static_cast<size_t>(k)];
  }
  constexpr double Tolerance = 1e-9;
  Require(switchedIn <= std::fmax(remaining, 0) * (1 + Tolerance));
  Require(p.ControlByte == 255 || remaining - switchedIn < p.BankWeights[0] * (1 + Tolerance));
}

std::string ItemOrEmpty(auto items, int32_t index) {
  const auto row = static_cast<size_t>(index);
  return index >= 0 && row < items.size() ? std::string(items[row]) : "";
}

void CheckReport(const zetl::TAntennaParameters& p) {
  const zetl::TReportSelectorTexts selectors{
      ItemOrEmpty(zetl::LengthUnitItems, p.LoopDiameterUnit),
      ItemOrEmpty(zetl::LengthUnitItems, p.WireDiameterUnit),
      ItemOrEmpty(zetl::CapacitanceUnitItems, p.ParasiticCapacitanceUnit),
      ItemOrEmpty(zetl::MaterialItems, p.Material == 0 ? 0 : 1)};
  const auto lines = zetl::ReportLines(p, selectors, ".");
  Require(lines[0].find(zetl::FloatToStr(p.Frequency, ".") + " Hz") != std::string::npos);
  Require(lines[20].find(zetl::FloatToStr(p.Capacitance, ".")) != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;  // the reference's regular expressions recurse per character
  std::optional<TPress> read =
      ReadPress(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  TPress& press = *read;
  auto& p = press.Parameters;
  const int32_t controlByteBefore = p.ControlByte;
  const bool entryIsNumber = zetl::fuzz::ReferenceDecimalNumberText(press.Entry);
  const std::optional<int32_t> wholeNumber = zetl::fuzz::ReferenceSignedDigits(press.Entry)
                                                 ? zetl::fuzz::ReferenceIntegerText(press.Entry)
                                                 : std::nullopt;
  try {
    const auto outcome = zetl::Calculate(p, press.Entry, press.FrequencyUnitIndex);
    switch (outcome) {
      case zetl::TCalculationOutcome::EntryRejected:
        Require(!entryIsNumber);
        Require(p.ControlByte == controlByteBefore);
        break;
      case zetl::TCalculationOutcome::OutOfRange:
        Require(entryIsNumber && wholeNumber);
        Require(p.Frequency > p.UpperFrequencyLimit || p.Frequency < p.LowerFrequencyLimit);
        Require(p.ControlByte == controlByteBefore);
        break;
      case zetl::TCalculationOutcome::Accepted:
        Require(entryIsNumber && wholeNumber);
        Require(p.Frequency == double(int64_t{*wholeNumber} * p.FrequencyFactor));
        Require(p.Frequency <= p.UpperFrequencyLimit && p.Frequency >= p.LowerFrequencyLimit);
        Require(p.ControlByte >= 0 && p.ControlByte <= 255);
        CheckBankSplit(p);
        CheckReport(p);
        break;
      default:
        std::abort();
    }
  } catch (const zetl::EConvertError& error) {
    Require(entryIsNumber && !wholeNumber);
    const std::string message = "'" + press.Entry + "' is not a valid integer value";
    Require(std::string(error.what()) == message.c_str());
    Require(p.ControlByte == controlByteBefore);
  } catch (const zetl::EMathError& error) {
    Require(dynamic_cast<const zetl::EZeroDivide*>(&error) != nullptr ||
            dynamic_cast<const zetl::EInvalidOp*>(&error) != nullptr ||
            dynamic_cast<const zetl::EOverflow*>(&error) != nullptr);
    // The conductor length comes first, before the entry is looked at; only factors that
    // no unit has can make it overflow.
    const long double wireLength =
        p.LoopDiameter * 3.14159L * static_cast<long double>(p.LoopUnitFactor);
    const bool wireLengthOverflows =
        std::fabs(wireLength) > static_cast<long double>(std::numeric_limits<double>::max()) / 2;
    Require((entryIsNumber && wholeNumber) ||
            (wireLengthOverflows && dynamic_cast<const zetl::EOverflow*>(&error) != nullptr));
    Require(p.ControlByte == controlByteBefore);
  } catch (const zetl::ENoInductance&) {
    Require(entryIsNumber && wholeNumber && !(p.Inductance > 0));
    Require(p.ControlByte == controlByteBefore);
  }
  return 0;
}
