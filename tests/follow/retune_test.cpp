// A retune on the real controller: the byte the policy decides on is the one TuneTo puts on
// the line, announced once; the calibration it comes from follows the points as they change.
#include <gtest/gtest.h>

#include <vector>

#include "file_fixtures.h"
#include "loop_controller.h"
#include "tuning.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

// The default loop on a port whose device is not there, so that the port step fails alike
// on every machine.
class Retune : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBytes(Settings, "[Zarizeni]\nCOM2=" + Dir.File("no-such-tty") + "\n");
    Loop.Load(Settings);
    Listening = Loop.ListenToLine([this](const TLineByte& byte) { Announced.push_back(byte); });
  }

  TempDirectory Dir;
  std::string Settings = Dir.File("nastaveni.ini");
  TLoopController Loop;
  TLineByteListening Listening;
  std::vector<TLineByte> Announced;
};

TEST_F(Retune, PutsThePlannedCalculationOnTheLineOnce) {
  const TBankByte planned = Loop.ByteFor(7'000'000);
  ASSERT_TRUE(planned.Done());
  EXPECT_FALSE(Loop.CalculatedHz());  // a forecast accepts nothing

  const TLineByte put = Loop.TuneTo(planned);
  EXPECT_EQ(put.Byte, planned.Byte);
  EXPECT_EQ(put.Source, TByteSource::Retune);
  EXPECT_EQ(put.FrequencyHz, 7'000'000);
  EXPECT_FALSE(put.Sent);
  EXPECT_EQ(put.Result.Status, TCommandStatus::PortUnavailable);
  EXPECT_EQ(Loop.Parameters().ControlByte, planned.Byte);
  EXPECT_EQ(Loop.CalculatedHz(), 7'000'000);
  ASSERT_EQ(Announced.size(), 1u);
  EXPECT_EQ(Announced[0].Byte, put.Byte);
  EXPECT_EQ(Announced[0].Result.Status, put.Result.Status);
}

TEST_F(Retune, AByteWithoutACalculationPutsNothing) {
  const TBankByte outside = Loop.ByteFor(50'000'000'000);
  ASSERT_EQ(outside.Status(), TCommandStatus::OutOfRange);
  const TLineByte put = Loop.TuneTo(outside);
  EXPECT_FALSE(put.Sent);
  EXPECT_EQ(put.Result.Status, TCommandStatus::OutOfRange);
  EXPECT_FALSE(Loop.CalculatedHz());
  EXPECT_TRUE(Announced.empty());
}

// The kept fit is the one the points and the model give now, after each change of either.
TEST_F(Retune, TheCalibrationFitFollowsThePointsAndTheLoop) {
  const auto fresh = [this] {
    const TAntennaParameters& p = Loop.Parameters();
    return FitCalibration(
        Loop.Calibration().Points,
        TBankPrior{LoopInductance(p), p.ParasiticCapacitance * p.CapacitanceUnitFactor},
        Loop.MeasuredResonances());
  };
  const auto same = [](const TCalibrationFit& a, const TCalibrationFit& b) {
    return a.Problem == b.Problem && a.InductanceH == b.InductanceH &&
           a.FixedCapacitanceF == b.FixedCapacitanceF && a.StepsF == b.StepsF;
  };
  EXPECT_EQ(Loop.CalibrationFit().Problem, TCalibrationFit::TProblem::NoPoints);
  ASSERT_TRUE(Loop.StoreCalibrationPoint({7'030'000, 88}).Done());
  ASSERT_TRUE(Loop.StoreCalibrationPoint({14'100'000, 20}).Done());
  EXPECT_TRUE(Loop.CalibrationFit().Usable());
  EXPECT_TRUE(same(Loop.CalibrationFit(), fresh()));

  WriteBytes(Settings, "[Kalibrace]\n7030000=90\n14100000=22\n3600000=200\nPouzit=1\n");
  Loop.ReloadCalibration();
  EXPECT_TRUE(same(Loop.CalibrationFit(), fresh()));

  TApplyEntries wider{"60", "4", "0", 2, 3, 4, 0, "2", "9600", true};
  EXPECT_FALSE(Loop.Apply(wider).ParametersRejected);
  EXPECT_TRUE(same(Loop.CalibrationFit(), fresh()));

  // Each measurement as it comes, a later one of a byte replacing it; a removal, and a
  // measurement the settings refuse, which leaves the file and the fit as they were.
  const TCalibrationFit beforeMeasured = Loop.CalibrationFit();
  ASSERT_TRUE(Loop.StoreMeasuredResonance({88, 7'012'345, 250}).Done());
  ASSERT_TRUE(Loop.StoreMeasuredResonance({20, 14'050'000, 400}).Done());
  ASSERT_TRUE(Loop.StoreMeasuredResonance({88, 7'013'000, 300}).Done());
  EXPECT_EQ(Loop.MeasuredResonances(),
            (std::vector<TMeasuredResonance>{{20, 14'050'000, 400}, {88, 7'013'000, 300}}));
  EXPECT_TRUE(same(Loop.CalibrationFit(), fresh()));
  EXPECT_FALSE(same(Loop.CalibrationFit(), beforeMeasured));
  const std::string file = ReadBytes(Settings);
  const TCommandResult refused = Loop.StoreMeasuredResonance({300, 7e6, 100});
  EXPECT_EQ(refused.Status, TCommandStatus::Failed);
  EXPECT_EQ(ReadBytes(Settings), file);
  ASSERT_TRUE(Loop.RemoveMeasuredResonance(88).Done());
  ASSERT_TRUE(Loop.RemoveMeasuredResonance(20).Done());
  EXPECT_TRUE(Loop.MeasuredResonances().empty());
  EXPECT_TRUE(same(Loop.CalibrationFit(), beforeMeasured));
}

}  // namespace
}  // namespace zetl
