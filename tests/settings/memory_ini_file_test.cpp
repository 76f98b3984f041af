/*
 * Takes one starting text through a load, a save and a second load, once on a file and once in
 * memory. Fields, device maps and saved bytes must agree between the two, and the values read back
 * from memory must be the ones that were saved.
 */
#include "memory_ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "file_fixtures.h"
#include "settings.h"

namespace zetl {
namespace {

using testing::ReadBytes;
using testing::TempDirectory;
using testing::WriteBytes;

// The settings held in memory stand for the file wherever a check cannot afford the disk,
// so a load and a save in memory must give exactly what they give on the file.
struct AgreementCase {
  const char* Name;
  std::optional<std::string> File;  // nothing: no file yet
};

// The hand-edited text has a byte order mark, bare line feeds, a quoted value followed by a space
// and no final line end, so both sides must treat these alike.
const AgreementCase AgreementCases[] = {
    {"NoFile", std::nullopt},
    {"WindowsFileWithDevices",
     "[Zarizeni]\r\nCOM2=/dev/ttyUSB0\r\ncom7 = /tmp/zetl-sim\r\n[PORT]\r\nPort=2\r\n"
     "Rychlost=9600\r\n[Meze frekvence]\r\nHorn\xED kmitocet=30000000\r\n"},
    {"EditedByHand",
     "\xEF\xBB\xBF; loop on the roof\n[port]\n  PORT = \"4\" "
     "\n[Antena]\nmaterial=1\n\n[Jine]\nx=1"},
};

class MemoryIniFileAgreement : public ::testing::TestWithParam<AgreementCase> {};

TEST_P(MemoryIniFileAgreement, SettingsGiveWhatTheFileGets) {
  const TempDirectory dir;
  const std::string path = dir.File("nastaveni.ini");
  // Without a text the path stays absent while memory starts from an empty string, and the two
  // must still load the same.
  if (GetParam().File) WriteBytes(path, *GetParam().File);
  TMemoryIniFile memory(GetParam().File.value_or(""));

  TAntennaParameters fromFile;
  TAntennaParameters fromMemory;
  TPortDevices devicesFromFile;
  TPortDevices devicesFromMemory;
  LoadSettings(path, fromFile, devicesFromFile);
  LoadSettings(memory, fromMemory, devicesFromMemory);
  EXPECT_EQ(fromMemory.PortNumber, fromFile.PortNumber);
  EXPECT_EQ(fromMemory.Material, fromFile.Material);
  EXPECT_EQ(devicesFromMemory, devicesFromFile);

  fromFile.PortNumber = 7;
  fromFile.ParasiticCapacitance = -5;
  fromFile.UpperFrequencyLimit = 29700000;
  SaveSettings(path, fromFile);
  // Both saves take the same set, so a difference in the bytes comes from the writing and not from
  // the earlier load.
  SaveSettings(memory, fromFile);
  EXPECT_EQ(memory.Text(), ReadBytes(path));

  LoadSettings(memory, fromMemory, devicesFromMemory);
  EXPECT_EQ(fromMemory.PortNumber, 7);
  EXPECT_EQ(fromMemory.ParasiticCapacitance, -5);
  EXPECT_EQ(fromMemory.UpperFrequencyLimit, 29700000);
  EXPECT_EQ(devicesFromMemory, devicesFromFile);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryIniFileAgreement, ::testing::ValuesIn(AgreementCases),
                         [](const auto& row) { return row.param.Name; });

}  // namespace
}  // namespace zetl
