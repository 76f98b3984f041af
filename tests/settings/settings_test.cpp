/*
 * Checks the path between the settings file and the antenna parameters in both directions, mostly
 * on real files in a temporary directory. Loads are compared with one set of defaults, so a
 * missing, malformed or out-of-range value must leave its field as if the key were absent. Saves
 * are compared byte by byte, since the file may hold a user's own lines that have to survive. The
 * remaining tests cover the device map, the file's location and a save that the system refuses.
 */
#include "settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <tuple>

#include "file_fixtures.h"
#include "ini_file.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::ReadOnly;
using testing::RunWithWritesRefused;
using testing::TempDirectory;
using testing::WriteBytes;

// The twelve fields the file keeps, in file order, comparable and printable.
auto StoredFields(const TAntennaParameters& p) {
  return std::make_tuple(p.PortNumber, p.BaudRate, p.AutoSend, p.LoopDiameter, p.LoopDiameterUnit,
                         p.WireDiameter, p.WireDiameterUnit, p.Material, p.ParasiticCapacitance,
                         p.ParasiticCapacitanceUnit, p.UpperFrequencyLimit, p.LowerFrequencyLimit);
}

// What a load must give for each key that is missing or unusable. The value cases start from this
// set and change just the field their line sets, so a changed default has to be changed here and
// in DefaultFile.
TAntennaParameters Defaults() {
  TAntennaParameters p;
  p.PortNumber = 2;
  p.BaudRate = 9600;
  p.AutoSend = 1;
  p.LoopDiameter = 47;
  p.LoopDiameterUnit = 2;
  p.WireDiameter = 4;
  p.WireDiameterUnit = 3;
  p.Material = 0;
  p.ParasiticCapacitance = 0;
  p.ParasiticCapacitanceUnit = 4;
  p.UpperFrequencyLimit = 30000000;
  p.LowerFrequencyLimit = 30;
  return p;
}

// Devices go into a map that is thrown away unless the caller passes one, so tests of the twelve
// fields need not supply it.
TAntennaParameters Load(const std::string& path, TPortDevices* devices = nullptr) {
  TAntennaParameters p;
  TPortDevices ignored;
  LoadSettings(path, p, devices != nullptr ? *devices : ignored);
  return p;
}

// The exact bytes of a first save. \xED is the single CP1250 byte of an accented letter in the
// key, and the space after it ends the escape: a hex digit there would be taken as part of it.
const std::string DefaultFile =
    "[PORT]\r\nPort=2\r\nRychlost=9600\r\nPamet=1\r\n"
    "[Antena]\r\nPrumer smycky=47\r\nPrumer smycky jednotka=2\r\nPrumer vodice=4\r\n"
    "Prumer vodice jednotka=3\r\nMaterial=0\r\n"
    "[Ladici cast]\r\nParazitni kapacita=0\r\nParazitni kapacita jednotka=4\r\n"
    "[Meze frekvence]\r\nHorn\xED kmitocet=30000000\r\nDolni kmitocet=30\r\n";

TEST(Settings, NoFileGivesDefaultsAndTheFirstSaveWritesAllKeys) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // The stale entry shows that a load replaces the map instead of adding to it, even when there is
  // no file.
  TPortDevices devices{{9, "/dev/stale"}};
  const TAntennaParameters loaded = Load(path, &devices);
  EXPECT_EQ(StoredFields(loaded), StoredFields(Defaults()));
  EXPECT_TRUE(devices.empty());
  EXPECT_TRUE(dir.Names().empty()) << "the load created a file";

  SaveSettings(path, loaded);
  const std::string bytes = ReadBytes(path);
  EXPECT_EQ(bytes, DefaultFile);
  // Spells the key byte by byte, so a change of encoding made both in the code and in DefaultFile
  // would still fail here.
  EXPECT_NE(bytes.find("\x48\x6F\x72\x6E\xED\x20\x6B\x6D\x69\x74\x6F\x63\x65\x74=30000000"),
            std::string::npos);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"});
}

TEST(Settings, LoadsAFileAsWin32WritesIt) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // Each value differs from its default, so a key that the load passed over would show in the
  // comparison.
  WriteBytes(path,
             "[PORT]\r\nPort=5\r\nRychlost=115200\r\nPamet=0\r\n"
             "[Antena]\r\nPrumer smycky=120\r\nPrumer smycky jednotka=0\r\nPrumer vodice=22\r\n"
             "Prumer vodice jednotka=2\r\nMaterial=1\r\n"
             "[Ladici cast]\r\nParazitni kapacita=35\r\nParazitni kapacita jednotka=3\r\n"
             "[Meze frekvence]\r\nHorn\xED kmitocet=29700000\r\nDolni kmitocet=1800000\r\n");
  EXPECT_EQ(StoredFields(Load(path)),
            std::make_tuple(5, 115200, 0, 120, 0, 22, 2, 1, 35.0, 3, 29700000, 1800000));
}

struct ValueCase {
  const char* Name;
  std::string Line;                       // section and key, as the file holds them
  // A plain function pointer, so the lambdas in the table can capture nothing. An empty body means
  // that the line must have no effect.
  void (*Expect)(TAntennaParameters& p);  // applied to the defaults
};

// The limit is the 32-bit range, not the meaning of a value: unit 7 and material 2 load as they
// stand, and -2147483648 fits, but 2147483648 is one too many and leaves the baud rate at 9600.
// Text that is no whole number, such as 2.5 or 1E3, leaves the default too.
const ValueCase ValueCases[] = {
    {"PortHex0x", "[PORT]\r\nPort=0x10", [](TAntennaParameters& p) { p.PortNumber = 16; }},
    {"PortHexDollar", "[PORT]\r\nPort=$10", [](TAntennaParameters& p) { p.PortNumber = 16; }},
    {"NamesIgnoreCase", "[port]\r\nPORT=5", [](TAntennaParameters& p) { p.PortNumber = 5; }},
    {"BaudRateWord", "[PORT]\r\nRychlost=fast", [](TAntennaParameters&) {}},
    {"BaudRateAboveRange", "[PORT]\r\nRychlost=2147483648", [](TAntennaParameters&) {}},
    {"AutoSendLowest", "[PORT]\r\nPamet=-2147483648",
     [](TAntennaParameters& p) { p.AutoSend = INT32_MIN; }},
    {"MaterialOutsideTable", "[Antena]\r\nMaterial=2",
     [](TAntennaParameters& p) { p.Material = 2; }},
    {"UnitOutsideTable", "[Antena]\r\nPrumer smycky jednotka=7",
     [](TAntennaParameters& p) { p.LoopDiameterUnit = 7; }},
    {"BaseCapacitanceNegative", "[Ladici cast]\r\nParazitni kapacita=-5",
     [](TAntennaParameters& p) { p.ParasiticCapacitance = -5; }},
    {"BaseCapacitanceFraction", "[Ladici cast]\r\nParazitni kapacita=2.5",
     [](TAntennaParameters&) {}},
    {"BaseCapacitanceExponent", "[Ladici cast]\r\nParazitni kapacita=1E3",
     [](TAntennaParameters&) {}},
    {"UpperLimitCp1250Key", "[Meze frekvence]\r\nHorn\xED kmitocet=50000000",
     [](TAntennaParameters& p) { p.UpperFrequencyLimit = 50000000; }},
    {"UpperLimitUtf8KeyIsAnotherKey", "[Meze frekvence]\r\nHorn\xC3\xAD kmitocet=50000000",
     [](TAntennaParameters&) {}},
    {"LowerLimitEmpty", "[Meze frekvence]\r\nDolni kmitocet=", [](TAntennaParameters&) {}},
};

class SettingsValue : public ::testing::TestWithParam<ValueCase> {};

// Each file holds a single key, so the other eleven fields show at the same time that a missing
// key gives its default.
TEST_P(SettingsValue, LoadsByTheIntegerTextRuleWithDefaults) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, GetParam().Line + "\r\n");
  TAntennaParameters expected = Defaults();
  GetParam().Expect(expected);
  EXPECT_EQ(StoredFields(Load(path)), StoredFields(expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsValue, ::testing::ValuesIn(ValueCases),
                         [](const auto& row) { return row.param.Name; });

TEST(Settings, BaseCapacitanceIsWrittenAsTheWholeNumberItHolds) {
  // 2.5 is no whole number, so the load gives 0 and the save writes 0 over it. The two ends of the
  // 32-bit range must come back digit for digit, without a decimal point or an exponent.
  const std::pair<std::string, std::string> cases[] = {
      {"-5", "-5"}, {"2.5", "0"}, {"2147483647", "2147483647"}, {"-2147483648", "-2147483648"}};
  for (const auto& [stored, written] : cases) {
    const TempDirectory dir;
    const std::string path = dir.File("nastaveni.ini");
    WriteBytes(path, "[Ladici cast]\r\nParazitni kapacita=" + stored + "\r\n");
    SaveSettings(path, Load(path));
    // The "?" would come back if the key were absent, so it cannot be mistaken for a written 0.
    EXPECT_EQ(TIniFile(path).ReadString("Ladici cast", "Parazitni kapacita", "?"), written)
        << stored;
  }
}

// Holds what a save has to leave alone: comments, blank lines, spaces around an equals sign, an
// unknown key, keys in an order of their own, a second Port under [Jine] and a last line without a
// line end.
const std::string HandEditedFile =
    "; ZETL - magnetic loop on the roof\r\n"
    "\r\n"
    "[PORT]\r\n"
    "Port = 3\r\n"
    "Rychlost=19200\r\n"
    "Pamet=0\r\n"
    "Poznamka=stanice OK1ABC\r\n"
    "\r\n"
    "[Antena]\r\n"
    "Material=1\r\n"
    "Prumer smycky=100\r\n"
    "Prumer smycky jednotka=2\r\n"
    "Prumer vodice=10\r\n"
    "Prumer vodice jednotka=3\r\n"
    "; copper tube 10 mm\r\n"
    "\r\n"
    "[Ladici cast]\r\n"
    "Parazitni kapacita=12\r\n"
    "Parazitni kapacita jednotka=4\r\n"
    "\r\n"
    "[Meze frekvence]\r\n"
    "Horn\xED kmitocet=30000000\r\n"
    "Dolni kmitocet=1800000\r\n"
    "\r\n"
    "[Zarizeni]\r\n"
    "COM3=/dev/ttyACM0\r\n"
    "[Jine]\r\n"
    "Port=99";

TEST(Settings, SaveChangesTheTwelveValuesInPlaceAndKeepsEveryOtherByte) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, HandEditedFile);
  TAntennaParameters p = Load(path);

  // Saving what was just loaded must change nothing, not even add the missing final line end.
  SaveSettings(path, p);
  EXPECT_EQ(ReadBytes(path), HandEditedFile);

  p.PortNumber = 4;
  p.ParasiticCapacitance = -5;
  SaveSettings(path, p);
  std::string expected = HandEditedFile;
  // The counts 8 and 11 are the lengths of the texts searched for. The spaces in "Port = 4" stay,
  // as the value alone is replaced, and Port=99 under [Jine] is not touched.
  expected.replace(expected.find("Port = 3"), 8, "Port = 4");
  expected.replace(expected.find("kapacita=12"), 11, "kapacita=-5");
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"});
}

TEST(Settings, Utf8UpperLimitKeyStaysAndTheCp1250KeyIsAdded) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  const std::string utf8Line = "Horn\xC3\xAD kmitocet=50000000\r\n";
  WriteBytes(path, "[Meze frekvence]\r\n" + utf8Line + "Dolni kmitocet=30\r\n");
  const TAntennaParameters p = Load(path);
  // Key names are compared as bytes, so the UTF-8 spelling is a different key and its 50000000 is
  // not taken.
  EXPECT_EQ(p.UpperFrequencyLimit, 30000000);

  SaveSettings(path, p);
  // Just the beginning is compared, because the save may add the sections this text lacks further
  // down. The CP1250 key goes after the last key of its own section, and the UTF-8 line keeps its
  // place.
  EXPECT_TRUE(ReadBytes(path).starts_with("[Meze frekvence]\r\n" + utf8Line +
                                          "Dolni kmitocet=30\r\n"
                                          "Horn\xED kmitocet=30000000\r\n"));
  EXPECT_EQ(StoredFields(Load(path)), StoredFields(Defaults()));
}

TEST(Settings, PortDevicesComeFromTheirOwnSection) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // Names ignore case, 05 counts as 5, quotes are removed and the first COM2 wins over the second.
  // After COM there must be digits and nothing else, so an empty number, a letter, a sign or a
  // space drops the entry, as do 99999999999 and an empty path.
  WriteBytes(path,
             "[Zarizeni]\n"
             "COM2=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
             "com3 = \"/dev/ttyACM0\"\n"
             "COM05=/dev/ttyUSB5\n"
             "COM2=/dev/second-entry\n"
             "COM=/dev/none\nCOMx=/dev/none\nCOM-1=/dev/none\nCOM+4=/dev/none\n"
             "COM 6=/dev/none\nCOM7=\nCOM99999999999=/dev/none\nTTY8=/dev/none\n"
             "[PORT]\nCOM9=/dev/none\n");
  // Port 9 stands both in the stale map and under [PORT], so it would show up if the map were not
  // cleared or the wrong section were read.
  TPortDevices devices{{9, "/dev/stale"}};
  Load(path, &devices);
  EXPECT_EQ(devices,
            (TPortDevices{{2, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
                          {3, "/dev/ttyACM0"},
                          {5, "/dev/ttyUSB5"}}));
}

TEST(Settings, DevicePathForPort) {
  // An entry in the map wins, even for port 0. Without one, a positive port gives /dev/ttyS and
  // the number less one: 1 gives ttyS0, 3 gives ttyS2. Zero and negative ports give an empty
  // string, and INT32_MIN has to be turned away before the subtraction, which would overflow.
  const TPortDevices devices{{2, "/dev/ttyUSB0"}, {0, "/dev/ttyACM0"}};
  const std::pair<int32_t, std::string> cases[] = {{2, "/dev/ttyUSB0"},
                                                   {0, "/dev/ttyACM0"},
                                                   {1, "/dev/ttyS0"},
                                                   {3, "/dev/ttyS2"},
                                                   {-1, ""},
                                                   {INT32_MIN, ""},
                                                   {INT32_MAX, "/dev/ttyS2147483646"}};
  for (const auto& [port, device] : cases) {
    EXPECT_EQ(DevicePathForPort(devices, port), device) << port;
  }
  EXPECT_EQ(DevicePathForPort({}, 0), "");
}

TEST(Settings, PathFollowsTheCurrentDirectory) {
  const TempDirectory dir;
  std::filesystem::create_directory(dir.File("sub"));
  const std::filesystem::path previous = std::filesystem::current_path();
  // The temporary directory may be reached through a symbolic link, while the current directory is
  // reported with links resolved, so the expected path is resolved as well.
  const std::string real = std::filesystem::canonical(dir.Path());

  std::filesystem::current_path(dir.Path());
  const std::string first = SettingsFilePath();
  std::filesystem::current_path(dir.File("sub"));
  // The second call must follow the move, so the path cannot be worked out once and kept.
  const std::string second = SettingsFilePath();
  // The current directory belongs to the whole process, so it is put back before dir is removed
  // and other tests run.
  std::filesystem::current_path(previous);

  EXPECT_EQ(first, real + "/nastaveni.ini");
  EXPECT_EQ(second, real + "/sub/nastaveni.ini");
}

class SettingsRefused : public ::testing::TestWithParam<ReadOnly> {};

TEST_P(SettingsRefused, SaveRaisesAndLeavesTheFileAsItWas) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  WriteBytes(path, HandEditedFile);
  TAntennaParameters changed = Load(path);
  changed.PortNumber = 7;

  const testing::RefusedRun run =
      RunWithWritesRefused(path, GetParam(), [&] { SaveSettings(path, changed); });
  // Where no write can be made to fail, the checks below would prove nothing, so the test is
  // skipped. Otherwise the means used goes into the report and into each failure message.
  if (!run.Possible) GTEST_SKIP() << "no way to make a write fail here";
  RecordProperty("refused_by", run.How);
  EXPECT_EQ(run.Message, "Unable to write to " + path) << run.How;
  EXPECT_EQ(ReadBytes(path), HandEditedFile) << run.How;
  // A refused save may leave no temporary file beside the settings.
  EXPECT_EQ(dir.Names(), std::set<std::string>{"nastaveni.ini"}) << run.How;
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRefused,
                         ::testing::Values(ReadOnly::File, ReadOnly::Directory),
                         [](const auto& row) {
                           // Gives the cases readable names; gtest would otherwise number them 0
                           // and 1.
                           return row.param == ReadOnly::File ? "ReadOnlyFile"
                                                              : "ReadOnlyDirectory";
                         });

}  // namespace
}  // namespace zetl
