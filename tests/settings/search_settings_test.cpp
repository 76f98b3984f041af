/*
 * Checks the two search settings kept in [Hledani]: reading them with defaults, reporting unusable
 * values and saving them. Loading and checking run on ini text held in memory, while the save test
 * uses a real file to compare its bytes. Reading and saving treat a value out of range
 * differently: a load falls back to the default, but a save moves the value to the nearest limit.
 */
#include "search_settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "file_fixtures.h"
#include "memory_ini_file.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

TEST(SearchSettings, EachKeyReadsItsValueOrFallsBackAlone) {
  struct TCase {
    std::string Lines;
    int32_t SettleMs;
    int32_t Reads;
  };
  // Ustaleni accepts 1 to 10000 and defaults to 300; Cteni accepts 1 to 20 and defaults to 3. A
  // bad value does not affect its neighbour: 10001 with 5 loads as 300 and 5.
  const TCase cases[] = {
      {"", 300, 3},
      {"Ustaleni=1\r\nCteni=1\r\n", 1, 1},
      {"Ustaleni=0\r\nCteni=1\r\n", 300, 1},
      {"ustaleni = 10000\r\nCTENI=20\r\n", 10000, 20},
      {"Ustaleni=10001\r\nCteni=5\r\n", 300, 5},
      {"Ustaleni=-1\r\nCteni=0\r\n", 300, 3},
      {"Ustaleni=500ms\r\nCteni=21\r\n", 300, 3},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    const TSearchSettings loaded = LoadSearchSettings(TMemoryIniFile("[Hledani]\r\n" + c.Lines));
    EXPECT_EQ(loaded.SettleMs, c.SettleMs);
    EXPECT_EQ(loaded.ReadsPerProbe, c.Reads);
    // No row sets a span, so it must stay at 0.
    EXPECT_EQ(loaded.SpanSteps, 0);
  }
}

// Each value that is written but cannot be used is named with its text and the value used;
// a missing or empty key is no problem, only the default.
TEST(SearchSettings, NamesEachValueItCannotUse) {
  using TProblem = TSearchSettingProblem;
  // Templates with the written text left empty; the numbers are the lowest and highest accepted
  // values and the default used instead.
  const TProblem settle{TSearchKey::Settle, "Ustaleni", "", 1, 10000, 300};
  const TProblem reads{TSearchKey::Reads, "Cteni", "", 1, 20, 3};
  // Takes the problem by value, so the two templates stay unchanged for the other rows.
  const auto written = [](TProblem problem, std::string text) {
    problem.Written = std::move(text);
    return problem;
  };
  struct TCase {
    std::string Lines;
    std::vector<TProblem> Problems;
  };
  const TCase cases[] = {
      {"Ustaleni=\r\nCteni=  \r\n", {}},
      {"Ustaleni=150\r\nCteni=20\r\n", {}},
      {"Ustaleni=-5\r\nCteni=0\r\n", {written(settle, "-5"), written(reads, "0")}},
      {"Ustaleni=10001\r\nCteni=1000\r\n", {written(settle, "10001"), written(reads, "1000")}},
      {"Ustaleni=abc\r\n", {written(settle, "abc")}},
      {"Ustaleni=50ms\r\n", {written(settle, "50ms")}},
      {"Ustaleni=0\r\n", {written(settle, "0")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    const TCheckedSearchSettings checked =
        CheckSearchSettings(TMemoryIniFile("[Hledani]\r\n" + c.Lines));
    EXPECT_EQ(checked.Problems, c.Problems);
    // Ties the report to the result: the value a problem claims was used must be the one in the
    // returned settings.
    for (const TProblem& problem : checked.Problems)
      EXPECT_EQ(problem.Key == TSearchKey::Settle ? checked.Settings.SettleMs
                                                  : checked.Settings.ReadsPerProbe,
                problem.Used);
  }
  EXPECT_EQ(ProblemText(written(settle, "0"), "/home/op/nastaveni.ini"),
            "Ustaleni=0 in [Hledani] of /home/op/nastaveni.ini is not a whole number from 1 to "
            "10000, so the search uses 300.");
}

// A save writes the keys it is given, held within their ranges, and leaves every other byte.
TEST(SearchSettings, SaveWritesItsKeysOnlyAndReadsBack) {
  TempDirectory directory;
  const std::string path = directory.File("nastaveni.ini");
  EXPECT_EQ(LoadSearchSettings(path), TSearchSettings{});
  EXPECT_EQ(directory.Names(), std::set<std::string>{});  // the load creates nothing

  WriteBytes(path, "[Hledani]\r\nPoznamka=K3\r\nCteni=4\r\n[Kalibrace]\r\n7030000=88\r\n");
  // Only Ustaleni is named, so 20000 is written as 10000, while the 50 is ignored and Cteni=4
  // stays. The new line goes at the end of [Hledani], ahead of the next section.
  SaveSearchKeys(path, {20000, 50, 0}, {TSearchKey::Settle});
  EXPECT_EQ(
      ReadBytes(path),
      "[Hledani]\r\nPoznamka=K3\r\nCteni=4\r\nUstaleni=10000\r\n[Kalibrace]\r\n7030000=88\r\n");
  // Now 50 is held to 20, and Ustaleni keeps the 10000 from the first save.
  SaveSearchKeys(path, {20000, 50, 0}, {TSearchKey::Reads});
  EXPECT_EQ(LoadSearchSettings(path), (TSearchSettings{10000, 20, 0}));
}

}  // namespace
}  // namespace zetl
