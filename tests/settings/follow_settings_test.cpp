/*
 * Checks how the follow settings are read from and written to the [Sledovani] section. Most loads
 * run on in-memory text, while the save test uses a real file to compare every byte. Loading
 * treats each key on its own, so one bad value does not spoil the others. Saving brings numbers
 * into range first, which is why the values read back can differ from those passed in.
 */
#include "follow_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "file_fixtures.h"
#include "memory_ini_file.h"

namespace zetl {

// GoogleTest finds this function through the namespace of its argument, so it must stay outside
// the unnamed namespace below.
void PrintTo(const TFollowSettings& s, std::ostream* out) {
  *out << "{" << s.Enabled << ", " << FormatRigAddress(s.Address) << ", " << s.IntervalMs << ", "
       << s.SettleMs << "}";
}

namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

const TFollowSettings Defaults{};

TEST(FollowSettings, DefaultsWithoutFileOrSection) {
  TempDirectory directory;
  EXPECT_EQ(LoadFollowSettings(directory.File("nastaveni.ini")), Defaults);
  EXPECT_EQ(directory.Names(), std::set<std::string>{});  // the load creates nothing
  EXPECT_EQ(LoadFollowSettings(TMemoryIniFile("[PORT]\r\nPort=3\r\n")), Defaults);
  // The defaults are pinned as literals here, because comparing a load with Defaults would pass
  // whatever values they held.
  EXPECT_EQ(Defaults.Address, (TRigAddress{"localhost", 4532}));
  EXPECT_EQ(Defaults.IntervalMs, 250);
  EXPECT_EQ(Defaults.SettleMs, 300);
  EXPECT_FALSE(Defaults.Enabled);
}

TEST(FollowSettings, EachKeyReadsItsValueOrFallsBackAlone) {
  struct TCase {
    std::string Lines;
    TFollowSettings Expected;
  };
  // The two numbers treat the range differently. Interval is moved to the nearest limit, so 10
  // becomes 50 and 99999 becomes 5000, whereas Ustaleni outside 0 to 60000 falls back to 300. An
  // address without a port gets 4532, and an IPv6 address needs brackets before a port, so
  // ::1:4532 is invalid.
  const TCase cases[] = {
      {"Zapnuto=1\r\nAdresa=192.168.1.20:4533\r\nInterval=100\r\nUstaleni=0\r\n",
       {true, {"192.168.1.20", 4533}, 100, 0}},
      {"Adresa=[::1]:4600\r\n", {false, {"::1", 4600}, 250, 300}},
      {"Adresa=shack\r\n", {false, {"shack", 4532}, 250, 300}},
      {"adresa = rig.local:4532 \r\nINTERVAL=$FA\r\n", {false, {"rig.local", 4532}, 250, 300}},
      {"Interval=10\r\n", {false, {"localhost", 4532}, 50, 300}},  // held within 50..5000
      {"Interval=-5\r\n", {false, {"localhost", 4532}, 50, 300}},
      {"Interval=99999\r\n", {false, {"localhost", 4532}, 5000, 300}},
      {"Ustaleni=60000\r\n", {false, {"localhost", 4532}, 250, 60000}},
      // Invalid values: each key alone falls back to its default.
      {"Zapnuto=2\r\nAdresa=rig:4532\r\n", {false, {"rig", 4532}, 250, 300}},
      {"Zapnuto=ano\r\nInterval=100\r\n", {false, {"localhost", 4532}, 100, 300}},
      {"Zapnuto=1\r\nAdresa=::1:4532\r\n", {true, {"localhost", 4532}, 250, 300}},
      {"Adresa=rig:0\r\nUstaleni=200\r\n", {false, {"localhost", 4532}, 250, 200}},
      {"Adresa=\r\n", Defaults},
      {"Interval=250ms\r\n", Defaults},
      {"Ustaleni=-1\r\n", Defaults},
      {"Ustaleni=60001\r\n", Defaults},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Lines);
    EXPECT_EQ(LoadFollowSettings(TMemoryIniFile("[Sledovani]\r\n" + c.Lines)), c.Expected);
  }
}

// The save replaces the four values in place and leaves every other byte of the file.
TEST(FollowSettings, SaveWritesItsKeysOnlyAndReadsBack) {
  TempDirectory directory;
  const std::string path = directory.File("nastaveni.ini");
  // Interval and Ustaleni are missing from this section, so the save has to add them after its
  // last key and before [Kalibrace]. Poznamka is a key the settings do not know and must survive.
  WriteBytes(path,
             "; sledovani\r\n[PORT]\r\nPort=3\r\n[Sledovani]\r\nZapnuto=0\r\nPoznamka=IC-7300\r\n"
             "Adresa = localhost:4532\r\n[Kalibrace]\r\n7030000=88\r\n");
  // 20 is raised to 50 and 70000 is lowered to 60000 before they are written.
  const TFollowSettings wanted{true, {"::1", 4600}, 20, 70000};  // both held on the way out
  SaveFollowSettings(path, wanted);

  EXPECT_EQ(
      ReadBytes(path),
      "; sledovani\r\n[PORT]\r\nPort=3\r\n[Sledovani]\r\nZapnuto=1\r\nPoznamka=IC-7300\r\n"
      "Adresa = [::1]:4600\r\nInterval=50\r\nUstaleni=60000\r\n[Kalibrace]\r\n7030000=88\r\n");
  EXPECT_EQ(LoadFollowSettings(path), (TFollowSettings{true, {"::1", 4600}, 50, 60000}));
  // Saving the defaults over other values shows that they are written out, not skipped as if there
  // were nothing to store.
  SaveFollowSettings(path, Defaults);
  EXPECT_EQ(LoadFollowSettings(path), Defaults);
}

}  // namespace
}  // namespace zetl
