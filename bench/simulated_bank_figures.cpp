#include "simulated_bank_figures.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "calibration.h"
#include "loop_settings.h"
#include "true_loop.h"
#include "tuning.h"

namespace zetl::bench {

namespace {

using sim::LoopErrors;
using sim::TrueLoop;

constexpr uint64_t BankCount = 256;

// The frequencies the bytes are judged at: every 1 % over what the bank reaches.
constexpr double LowestHz = 4.2e6;
constexpr double HighestHz = 30e6;
constexpr double SweepRatio = 1.01;

struct TBand {
  const char* Name;
  double LowHz;
  double HighHz;
};

constexpr TBand Bands[]{{"60 m", 5.3515e6, 5.3665e6},
                        {"40 m", 7.0e6, 7.2e6},
                        {"30 m", 10.1e6, 10.15e6},
                        {"20 m", 14.0e6, 14.35e6},
                        {"17 m", 18.068e6, 18.168e6}};
constexpr const TBand& Band40m = Bands[1];

// The points an operator takes: PerBand evenly across each band, its edges included.
struct TSetOfPoints {
  std::string Name;
  std::vector<TBand> On;
  int32_t PerBand = 0;
  // A few points on one band: where beyond them the byte lies more than a step further from the
  // truly best than the model's, the bank and frequency are named.
  bool FewOnOneBand = false;
};

// A hidden loop: L 3 % above or below the geometry's, 0 to 10 pF of fixed capacitance beside the
// model's, each capacitor within 5 % and 1 pF of stray per relay, the sign and the fixed
// capacitance running through their twelve combinations.
LoopErrors ErrorsOf(uint64_t seed) {
  LoopErrors errors;
  errors.Seed = seed;
  errors.InductanceErrorPct = seed % 2 == 0 ? 3 : -3;
  errors.FixedCapacitancePf = static_cast<double>(seed / 2 % 6) * 2;
  errors.StepTolerancePct = 5;
  errors.StrayPf = 1;
  return errors;
}

std::vector<double> Sweep() {
  std::vector<double> frequencies;
  for (double f = LowestHz; f <= HighestHz; f *= SweepRatio) frequencies.push_back(std::round(f));
  return frequencies;
}

// A hidden loop and its truly best byte at each frequency of the sweep, found once.
struct TBank {
  uint64_t Seed;
  TrueLoop Loop;
  std::vector<int32_t> BestBytes;
};

std::vector<TBank> Banks(const TAntennaParameters& model, const std::vector<double>& sweep) {
  std::vector<TBank> banks;
  for (uint64_t seed = 1; seed <= BankCount; ++seed) {
    TBank bank{seed, TrueLoop(model, ErrorsOf(seed)), {}};
    for (const double f : sweep) bank.BestBytes.push_back(bank.Loop.BestByte(f));
    banks.push_back(std::move(bank));
  }
  return banks;
}

std::vector<TCalibrationPoint> PointsOn(const TSetOfPoints& set, const TrueLoop& loop) {
  std::vector<TCalibrationPoint> points;
  for (const TBand& band : set.On)
    for (int32_t i = 0; i < set.PerBand; ++i) {
      const double f = std::round(band.LowHz + (band.HighHz - band.LowHz) * i / (set.PerBand - 1));
      points.push_back({static_cast<int64_t>(f), loop.BestByte(f)});
    }
  return points;
}

// Summed over the banks whose fit is usable.
struct TTally {
  int32_t Refused = 0;      // banks on whose true points the fit is refused
  int32_t AsTheModel = 0;   // fits the points would make absurd, standing as the model instead
  double FitExact = 0;      // points the fit gives back as their own bytes
  double ModelExact = 0;    // points whose byte the model alone gives
  int64_t Frequencies = 0;  // beyond the points' span
  double FitSteps = 0;
  double ModelSteps = 0;
  int32_t FitWorst = 0;
  int32_t ModelWorst = 0;
  int32_t MostBeyondModel = INT_MIN;  // the fit's steps off less the model's, at worst
  int64_t MoreThanAStepBeyondModel = 0;
  std::vector<std::string> Faults;
};

void AddBeyondTheSpan(const TSetOfPoints& set, const TBank& bank, const TCalibrationFit& fit,
                      const std::vector<double>& sweep, TTally& tally) {
  const double lowestPointHz = set.On.front().LowHz;
  const double highestPointHz = set.On.back().HighHz;
  for (size_t i = 0; i < sweep.size(); ++i) {
    const double f = sweep[i];
    if (f >= lowestPointHz && f <= highestPointHz) continue;
    const int32_t best = bank.BestBytes[i];
    const int32_t byte = CalibratedByte(fit, f).Byte;
    const int32_t model = ModelByte(fit.Model, f);
    const int32_t fitSteps = std::abs(byte - best);
    const int32_t modelSteps = std::abs(model - best);
    ++tally.Frequencies;
    tally.FitSteps += fitSteps;
    tally.ModelSteps += modelSteps;
    tally.FitWorst = std::max(tally.FitWorst, fitSteps);
    tally.ModelWorst = std::max(tally.ModelWorst, modelSteps);
    tally.MostBeyondModel = std::max(tally.MostBeyondModel, fitSteps - modelSteps);
    if (fitSteps - modelSteps <= 1) continue;
    ++tally.MoreThanAStepBeyondModel;
    if (set.FewOnOneBand)
      tally.Faults.push_back(set.Name + ", seed " + std::to_string(bank.Seed) + ", " +
                             std::to_string(static_cast<int64_t>(f)) + " Hz: calibrated byte " +
                             std::to_string(byte) + ", the model's " + std::to_string(model) +
                             ", the truly best " + std::to_string(best));
  }
}

TTally Tally(const TSetOfPoints& set, const std::vector<TBank>& banks, const TBankPrior& prior,
             const std::vector<double>& sweep) {
  TTally tally;
  for (const TBank& bank : banks) {
    const std::vector<TCalibrationPoint> points = PointsOn(set, bank.Loop);
    const TCalibrationFit fit = FitCalibration(points, prior);
    if (!fit.Usable()) {
      ++tally.Refused;
      std::string fault = set.Name + ", seed " + std::to_string(bank.Seed) + ": refused, points";
      for (const TCalibrationPoint& point : points)
        fault += " " + std::to_string(point.FrequencyHz) + "=" + std::to_string(point.Byte);
      tally.Faults.push_back(fault);
      continue;
    }
    if (fit.Caution != TCalibrationFit::TCaution::None) ++tally.AsTheModel;
    tally.FitExact += fit.ExactPoints;
    for (const TCalibrationPoint& point : points)
      if (ModelByte(prior, static_cast<double>(point.FrequencyHz)) == point.Byte)
        ++tally.ModelExact;
    AddBeyondTheSpan(set, bank, fit, sweep, tally);
  }
  return tally;
}

TSetOfPoints OnOneBand(const TBand& band, int32_t count) {
  return {std::to_string(count) + " on " + band.Name, {band}, count, true};
}

// Two, three and four points on 40 m, three on each other band, and twelve, three to a band.
std::vector<TSetOfPoints> TableRows() {
  std::vector<TSetOfPoints> rows;
  for (const int32_t count : {2, 3, 4}) rows.push_back(OnOneBand(Band40m, count));
  for (const TBand& band : Bands)
    if (&band != &Band40m) rows.push_back(OnOneBand(band, 3));
  rows.push_back({"12 on 60, 40, 30, 20 m", {Bands[0], Bands[1], Bands[2], Bands[3]}, 3, false});
  return rows;
}

void PrintHeading(std::FILE* out) {
  std::fprintf(out,
               "The calibration on %llu simulated banks of the 47 cm loop: L 3 %% above or below "
               "the\ngeometry's, 0 to 10 pF of fixed capacitance beside the model's, each "
               "capacitor within\n5 %% and 1 pF of stray per relay. Each point is the truly best "
               "byte at its frequency,\nthe points spread evenly over each band, its edges "
               "included. Refused / as model: fits\nrefused, and fits that stand as the model "
               "since the points would make them absurd.\nExact: points the fit gives back as "
               "their own bytes, and points the model alone hits.\nSteps off: how far the byte "
               "lies from the truly best one, every 1 %% from 4.2 to 30 MHz\nbeyond the points' "
               "span. Further: the fit's steps off less the model's, at worst, and\nhow many "
               "frequencies it is more than one step. Over the banks whose fit is used.\n\n",
               static_cast<unsigned long long>(BankCount));
  std::fprintf(out,
               "| points                 | refused / as model | exact: fit  | exact: model | "
               "steps off: fit | steps off: model | further             |\n"
               "|                        |                    |             |              | "
               "mean / worst   | mean / worst     | worst, > 1 step at  |\n"
               "|------------------------|--------------------|-------------|--------------|-"
               "---------------|------------------|---------------------|\n");
}

void PrintRow(std::FILE* out, const TSetOfPoints& set, const TTally& tally) {
  const double used = static_cast<double>(std::max<int64_t>(BankCount - tally.Refused, 1));
  const double frequencies = static_cast<double>(std::max<int64_t>(tally.Frequencies, 1));
  const int32_t points = static_cast<int32_t>(set.On.size()) * set.PerBand;
  std::fprintf(out,
               "| %-22s | %3d / %-3d          | %5.2f of %-2d | %5.2f of %-2d  | %4.2f / %-2d      "
               "| %4.2f / %-2d        | %+d, %5lld of %-6lld |\n",
               set.Name.c_str(), tally.Refused, tally.AsTheModel, tally.FitExact / used, points,
               tally.ModelExact / used, points, tally.FitSteps / frequencies, tally.FitWorst,
               tally.ModelSteps / frequencies, tally.ModelWorst, tally.MostBeyondModel,
               static_cast<long long>(tally.MoreThanAStepBeyondModel),
               static_cast<long long>(tally.Frequencies));
}

// Two, three and four points on each band: how far beyond their span the byte may go past the
// model's, with each bank and frequency where it goes more than one step.
void PrintFewPointsOnOneBand(std::FILE* out, const std::vector<TBank>& banks,
                             const TBankPrior& prior, const std::vector<double>& sweep) {
  int32_t most = INT_MIN;
  int64_t moreThanAStep = 0;
  int64_t frequencies = 0;
  std::vector<std::string> faults;
  for (const TBand& band : Bands)
    for (const int32_t count : {2, 3, 4}) {
      const TTally tally = Tally(OnOneBand(band, count), banks, prior, sweep);
      most = std::max(most, tally.MostBeyondModel);
      moreThanAStep += tally.MoreThanAStepBeyondModel;
      frequencies += tally.Frequencies;
      faults.insert(faults.end(), tally.Faults.begin(), tally.Faults.end());
    }
  std::fprintf(out,
               "\nTwo, three or four points on any one of the 60, 40, 30, 20 and 17 m bands: "
               "beyond their\nspan the byte lies at most %+d step%s further from the truly best "
               "than the model's,\nmore than one step at %lld of %lld frequencies.\n",
               most, std::abs(most) == 1 ? "" : "s", static_cast<long long>(moreThanAStep),
               static_cast<long long>(frequencies));
  for (const std::string& fault : faults) std::fprintf(out, "  %s\n", fault.c_str());
  std::fprintf(out, "\n");
}

}  // namespace

void PrintSimulatedBankFigures(std::FILE* out) {
  const TAntennaParameters model = sim::LoopFromSettings("");
  const TBankPrior prior{LoopInductance(model),
                         model.ParasiticCapacitance * model.CapacitanceUnitFactor};
  const std::vector<double> sweep = Sweep();
  const std::vector<TBank> banks = Banks(model, sweep);

  PrintHeading(out);
  for (const TSetOfPoints& row : TableRows()) PrintRow(out, row, Tally(row, banks, prior, sweep));
  PrintFewPointsOnOneBand(out, banks, prior, sweep);
  std::fflush(out);
}

}  // namespace zetl::bench
