/*
 * Checks how calibration data is loaded from an ini file and changed there one line at a time.
 * [Kalibrace] maps a frequency to a byte, and [Zmereno] maps a byte to a frequency and a second
 * number; the loader returns both as sorted lists, with separate lists of the entries it ignored.
 * The load tests write exact bytes to a temporary directory, load them and compare the lists. The
 * write tests pass an open ini file to the store, remove and switch functions, then read the raw
 * bytes back from disk, so a disturbed comment, blank line or line ending fails as surely as a
 * wrong value.
 */
#include "calibration_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "default_parameters.h"
#include "errors.h"
#include "file_fixtures.h"
#include "ini_file.h"
#include "settings.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;
using testing_support::DefaultParameters;

using Points = std::vector<TCalibrationPoint>;
using Keys = std::vector<std::string>;

// ---- Loading ----

struct LoadCase {
  const char* Name;
  std::optional<std::string> File;  // nothing: no file
  // Listed by rising frequency, whatever the order in the file, because the vectors are compared
  // element by element.
  Points ExpectedPoints;
  // False also when Pouzit is missing or unreadable, as with "ano".
  bool InUse;
  // In file order: the key alone for a bad key=value line, but the whole trimmed line where there
  // is no equals sign or where the line stands in a repeated section.
  Keys Invalid;
};

// The rows sit on the edges of what is accepted. 9223372036854775807 is the largest signed 64-bit
// frequency and loads, while one more is reported; byte 256 is one past the range. 07050000 and
// +7060000 are numbers, yet only the plain decimal spelling counts as a key. In a repeated key the
// first line decides: 7030000=88 stands, and the later 7030000=300 is dropped without a report
// although 300 is out of range.
const LoadCase LoadCases[] = {
    {"NoFile", std::nullopt, {}, false, {}},
    {"PointsByRisingFrequency",
     "[PORT]\r\nPort=2\r\n[Kalibrace]\r\n14100000=20\r\n7030000=88\r\nPouzit=1\r\n"
     "9223372036854775807=0\r\n",
     {{7'030'000, 88}, {14'100'000, 20}, {9'223'372'036'854'775'807, 0}},
     true,
     {}},
    {"InvalidLinesReportedInFileOrder",
     "[Kalibrace]\nabc=5\n7030000=88\n7100000=256\n-7000000=80\n0=1\n07050000=80\n+7060000=80\n"
     "10100000=x\n9223372036854775808=3\n18100000=\n;1=1\n\nPouzit=ano\n",
     {{7'030'000, 88}},
     false,
     {"abc", "7100000", "-7000000", "0", "07050000", "+7060000", "10100000", "9223372036854775808",
      "18100000", "Pouzit"}},
    {"NamesWithoutLetterCaseAndQuotedValue",
     "[kalibrace]\npOUZIT = 1\n14100000 = \"20\"\n",
     {{14'100'000, 20}},
     true,
     {}},
    // The later section is read by nothing: each of its lines is reported.
    {"FirstOfDuplicatesCounts",
     "[Kalibrace]\n7030000=88\n7030000=300\nPouzit=0\n[Kalibrace]\n14100000=20\n; note\n"
     "Pouzit=1\n[Port]\nx\n",
     {{7'030'000, 88}},
     false,
     {"[Kalibrace]", "14100000=20", "Pouzit=1"}},
    {"LinesWithoutEqualsReported",
     "[Kalibrace]\r\n  7030000 88 \r\n14100000=20\r\n# note\r\n7100000:83\r\n",
     {{14'100'000, 20}},
     false,
     {"7030000 88", "7100000:83"}},
};

class CalibrationLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(CalibrationLoad, ReadsPointsAndReportsWhatItIgnores) {
  const LoadCase& c = GetParam();
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // The NoFile row skips this, so the path names a file that does not exist.
  if (c.File) WriteBytes(path, *c.File);

  const TCalibrationSettings settings = LoadCalibration(TIniFile(path));
  EXPECT_EQ(settings.Points, c.ExpectedPoints);
  EXPECT_EQ(settings.InUse, c.InUse);
  EXPECT_EQ(settings.InvalidEntries, c.Invalid);
  // Without [Zmereno] nothing is measured and nothing of it reported.
  EXPECT_TRUE(settings.Measured.empty());
  EXPECT_TRUE(settings.MeasuredInvalidEntries.empty());
  // A load writes nothing, not even over lines it could not read.
  if (c.File) {
    EXPECT_EQ(ReadBytes(path), *c.File);
  } else {
    // The listing covers the whole directory, so it would show a newly created settings file as
    // well as a stray temporary one.
    EXPECT_TRUE(dir.Names().empty());
  }
}

// GoogleTest builds the test names from Name, so a new row needs a unique one made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CalibrationLoad, ::testing::ValuesIn(LoadCases),
                         [](const auto& row) { return row.param.Name; });

// ---- Writing: one line per action, every other byte as it was ----

// The twelve settings keys as the program saves them, between lines written by hand.
std::string SettingsFile(const TempDirectory& dir) {
  // A separate file from the nastaveni.ini under test; it stays in the directory, which is why the
  // caller later expects two names there.
  const std::string path = dir.File("settings.ini");
  WriteBytes(path, "; loop on the roof\r\n\r\n[Zarizeni]\r\nCOM2=/dev/ttyUSB0\r\n\r\n");
  SaveSettings(path, DefaultParameters());
  // Returning the bytes as saved spares the caller a copy of the saved format; it only compares
  // them as an unchanged prefix.
  return ReadBytes(path);
}

// One step of a running sequence: Section describes the file after this action and those before
// it, so steps cannot be reordered or dropped without changing the later expectations.
struct WriteStep {
  const char* What;
  std::function<void(TIniProfile&)> Action;
  std::string Section;  // the file's [Kalibrace] section afterwards, behind the rest
};

TEST(CalibrationWrite, EachActionChangesOnlyItsLine) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  const std::string rest = SettingsFile(dir);
  WriteBytes(path, rest);
  const std::string header = "[Kalibrace]\r\n";

  // Follow 7030000 through the steps: stored as 88, rewritten in place as 87 ahead of 14100000,
  // then removed. Removing 3500000, which has no line, must leave the bytes alike.
  const WriteStep steps[] = {
      {"store a first point",
       [](auto& ini) {
         StoreCalibrationPoint(ini, {7'030'000, 88});
       },
       header + "7030000=88\r\n"},
      {"store a second point",
       [](auto& ini) {
         StoreCalibrationPoint(ini, {14'100'000, 20});
       },
       header + "7030000=88\r\n14100000=20\r\n"},
      {"switch on", [](auto& ini) { SetCalibrationInUse(ini, true); },
       header + "7030000=88\r\n14100000=20\r\nPouzit=1\r\n"},
      {"store at a frequency that has a point",
       [](auto& ini) {
         StoreCalibrationPoint(ini, {7'030'000, 87});
       },
       header + "7030000=87\r\n14100000=20\r\nPouzit=1\r\n"},
      {"remove a point", [](auto& ini) { RemoveCalibrationPoint(ini, 7'030'000); },
       header + "14100000=20\r\nPouzit=1\r\n"},
      {"remove a point that is not there",
       [](auto& ini) { RemoveCalibrationPoint(ini, 3'500'000); },
       header + "14100000=20\r\nPouzit=1\r\n"},
      {"switch off", [](auto& ini) { SetCalibrationInUse(ini, false); },
       header + "14100000=20\r\nPouzit=0\r\n"},
  };
  // One object serves all the steps while the bytes are read from disk after each, so an action
  // has to reach the file before it returns.
  TIniFile file(path);
  for (const WriteStep& step : steps) {
    step.Action(file);
    // A fatal check, because after one wrong step the expectations that follow no longer apply.
    ASSERT_EQ(ReadBytes(path), rest + step.Section) << step.What;
  }
  // The saves may leave no further file beside the two made by this test.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"nastaveni.ini", "settings.ini"}));
  const TCalibrationSettings loaded = LoadCalibration(file);
  EXPECT_EQ(loaded.Points, (Points{{14'100'000, 20}}));
  EXPECT_FALSE(loaded.InUse);
}

TEST(CalibrationWrite, LinesWrittenByHandStayThroughStoreAndRemove) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // This file ends its lines with a bare LF and has a blank line before [PORT]. The stored line
  // must take the same ending and go in ahead of that blank line, directly behind the section's
  // last entry.
  const std::string before =
      "[Kalibrace]\n; measured with the SWR bridge\nabc=5\n7030000=300\n\n[PORT]\nPort=2\n";
  WriteBytes(path, before);
  TIniFile file(path);

  StoreCalibrationPoint(file, {14'100'000, 20});
  EXPECT_EQ(ReadBytes(path),
            "[Kalibrace]\n; measured with the SWR bridge\nabc=5\n7030000=300\n14100000=20\n\n"
            "[PORT]\nPort=2\n");
  // Removing the point just added must give back the starting bytes exactly, including the two
  // unreadable entries.
  RemoveCalibrationPoint(file, 14'100'000);
  EXPECT_EQ(ReadBytes(path), before);
  // Storing at the frequency of an unreadable line is the operator's choice: it gets the byte.
  StoreCalibrationPoint(file, {7'030'000, 88});
  // 7030000=300 has become a valid point, so only abc is still reported.
  const TCalibrationSettings loaded = LoadCalibration(file);
  EXPECT_EQ(loaded.Points, (Points{{7'030'000, 88}}));
  EXPECT_EQ(loaded.InvalidEntries, Keys{"abc"});
}

TEST(CalibrationWrite, InvalidPointIsRefusedBeforeAnyWrite) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, "[PORT]\nPort=2\n");
  TIniFile file(path);
  // Zero and a negative frequency, then the bytes just outside 0 to 255 on either side.
  for (const TCalibrationPoint point :
       {TCalibrationPoint{0, 10}, TCalibrationPoint{-7'000'000, 10},
        TCalibrationPoint{7'000'000, -1}, TCalibrationPoint{7'000'000, 256}}) {
    EXPECT_THROW(StoreCalibrationPoint(file, point), Exception) << point.FrequencyHz;
  }
  // Unchanged bytes also show that no empty [Kalibrace] header was added before the refusal.
  EXPECT_EQ(ReadBytes(path), "[PORT]\nPort=2\n");
}

// An action here has to alter the starting file of the test below: a new frequency, an existing
// one removed, Pouzit from 0 to 1. One that changed nothing might not need a write, and then there
// would be no failure to observe.
struct RefusedAction {
  const char* Name;
  std::function<void(TIniProfile&)> Action;
};

class CalibrationWriteRefused : public ::testing::TestWithParam<RefusedAction> {};

TEST_P(CalibrationWriteRefused, RaisesAndLeavesTheFileAsItWas) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  const std::string before = "[Kalibrace]\r\n7030000=88\r\nPouzit=0\r\n";
  WriteBytes(path, before);
  // The file is opened inside the callback, so both opening and action run while writes are
  // refused.
  const testing::RefusedRun run = testing::RunWithWritesRefused(path, testing::ReadOnly::File, [&] {
    TIniFile file(path);
    GetParam().Action(file);
  });
  // Where the environment offers no way to refuse a write, the test is skipped rather than passed
  // without having checked anything.
  if (!run.Possible) GTEST_SKIP() << "no way to make a write fail here";
  EXPECT_EQ(run.Message, "Unable to write to " + path) << run.How;
  EXPECT_EQ(ReadBytes(path), before) << run.How;
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CalibrationWriteRefused,
    ::testing::Values(RefusedAction{"Store",
                                    [](auto& ini) {
                                      StoreCalibrationPoint(ini, {14'100'000, 20});
                                    }},
                      RefusedAction{"Remove",
                                    [](auto& ini) { RemoveCalibrationPoint(ini, 7'030'000); }},
                      RefusedAction{"SwitchOn", [](auto& ini) { SetCalibrationInUse(ini, true); }}),
    [](const auto& row) { return row.param.Name; });

// ---- [Zmereno]: measured resonances, one line per byte ----

using Measured = std::vector<TMeasuredResonance>;

TEST(MeasuredLoad, ReadsByRisingByteAndReportsWhatItIgnores) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // A valid line is a byte from 0 to 255 in plain decimal, then two positive whole numbers parted
  // by exactly one space. The bad lines break one rule each, such as 81 with two spaces, 82 with a
  // third number and 84 with an exponent. The second 78 is well formed but comes too late: the
  // first one counts, and the repeat is not reported.
  const std::string file =
      "[Kalibrace]\r\n7030000=88\r\nabc=5\r\n"
      "[Zmereno]\r\n78=7012345 250\r\n0=29500000 1\r\n255=4100000 80\r\n256=4000000 80\r\n"
      "078=7000000 100\r\n-1=7000000 100\r\nx=7000000 100\r\n79=7012345\r\n80=7012345 0\r\n"
      "81=7012345  250\r\n82=7012345 250 3\r\n83=0 100\r\n84=7e6 100\r\n85=7012345 -5\r\n"
      "86 7012345 250\r\n78=6900000 250\r\n";
  WriteBytes(path, file);
  const TCalibrationSettings settings = LoadCalibration(TIniFile(path));
  // Sorted by byte, although the file has 78 ahead of 0.
  EXPECT_EQ(settings.Measured,
            (Measured{{0, 29'500'000, 1}, {78, 7'012'345, 250}, {255, 4'100'000, 80}}));
  EXPECT_EQ(settings.MeasuredInvalidEntries, (Keys{"256", "078", "-1", "x", "79", "80", "81", "82",
                                                   "83", "84", "85", "86 7012345 250"}));
  // The points' section reads and reports as it does alone.
  EXPECT_EQ(settings.Points, (Points{{7'030'000, 88}}));
  EXPECT_EQ(settings.InvalidEntries, Keys{"abc"});
  EXPECT_EQ(ReadBytes(path), file);
}

TEST(MeasuredWrite, EachStoreAndRemoveChangesOnlyItsLine) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  const std::string before = "[Kalibrace]\r\n7030000=88\r\n[Zmereno]\r\n; by hand\r\nabc=1\r\n";
  WriteBytes(path, before);
  TIniFile file(path);
  // Values are rounded to whole numbers: 7012345.4 and 250.2 become 7012345 and 250, and
  // 14000000.6 becomes 14000001. The second number is held at 1 or more, since a 0 written there
  // would be rejected on the next load.
  StoreMeasuredResonance(file, {78, 7'012'345.4, 250.2});
  StoreMeasuredResonance(file, {24, 14'000'000.6, 0.2});  // finer than a hertz: one
  EXPECT_EQ(ReadBytes(path), before + "78=7012345 250\r\n24=14000001 1\r\n");
  // A later measurement of a byte replaces it.
  StoreMeasuredResonance(file, {78, 7'013'000, 90});
  EXPECT_EQ(ReadBytes(path), before + "78=7013000 90\r\n24=14000001 1\r\n");
  RemoveMeasuredResonance(file, 78);
  RemoveMeasuredResonance(file, 200);  // none there
  EXPECT_EQ(ReadBytes(path), before + "24=14000001 1\r\n");
  const TCalibrationSettings loaded = LoadCalibration(file);
  // The loaded values are the rounded ones from the file, not the fractions passed to the store.
  EXPECT_EQ(loaded.Measured, (Measured{{24, 14'000'001, 1}}));
  EXPECT_EQ(loaded.MeasuredInvalidEntries, Keys{"abc"});
  EXPECT_EQ(loaded.Points, (Points{{7'030'000, 88}}));
}

TEST(MeasuredWrite, InvalidMeasurementIsRefusedBeforeAnyWrite) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, "[PORT]\nPort=2\n");
  TIniFile file(path);
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double infinity = std::numeric_limits<double>::infinity();
  // 0.4 Hz is positive but rounds to 0, which the loader would reject, so the frequency is refused
  // instead of being raised to 1 as a small second number is. NaN needs its own rows because every
  // ordered comparison with it is false, so a plain test for "zero or less" lets it through.
  for (const TMeasuredResonance measured :
       {TMeasuredResonance{-1, 7e6, 100}, TMeasuredResonance{256, 7e6, 100},
        TMeasuredResonance{78, 0, 100}, TMeasuredResonance{78, 0.4, 100},
        TMeasuredResonance{78, nan, 100}, TMeasuredResonance{78, infinity, 100},
        TMeasuredResonance{78, 7e6, 0}, TMeasuredResonance{78, 7e6, -1},
        TMeasuredResonance{78, 7e6, nan}}) {
    EXPECT_THROW(StoreMeasuredResonance(file, measured), Exception) << measured.FrequencyHz;
  }
  EXPECT_EQ(ReadBytes(path), "[PORT]\nPort=2\n");
}

}  // namespace
}  // namespace zetl
