// Two complete sets of the twelve stored values, a settings file that holds the first,
// and the check that a file on disk is whole: every key holds a value of one set or the
// other, and the lines around the keys are all there.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "settings.h"

namespace zetl::testing {

// Where the stress tests keep their file. A killed process or a concurrent reader sees the
// kernel's view of the file, which is the same on every file system; on tmpfs the fsyncs of
// thousands of saves cost nothing, so the run time stays short on a busy disk.
inline std::filesystem::path StressDirectoryParent() {
  const char* shared = "/dev/shm";
  if (std::filesystem::is_directory(shared) && ::access(shared, W_OK) == 0) return shared;
  return std::filesystem::temp_directory_path();
}

inline TAntennaParameters SavedSet(int which) {
  TAntennaParameters p;
  const int32_t k = which == 0 ? 1 : 2;
  p.PortNumber = 10 + k;
  p.BaudRate = 1200 * k;
  p.AutoSend = 10 + k;
  p.LoopDiameter = 100 + k;
  p.LoopDiameterUnit = 20 + k;
  p.WireDiameter = 30 + k;
  p.WireDiameterUnit = 40 + k;
  p.Material = 50 + k;
  p.ParasiticCapacitance = -60 - k;
  p.ParasiticCapacitanceUnit = 70 + k;
  p.UpperFrequencyLimit = 28000000 + k;
  p.LowerFrequencyLimit = 1800000 + k;
  return p;
}

inline const std::string& FileHead() {
  static const std::string head = "; shack settings, edited by hand\r\n\r\n";
  return head;
}

inline const std::string& FileTail() {
  static const std::string tail =
      "[Zarizeni]\r\nCOM11=/dev/serial/by-id/usb-FTDI_FT232R-if00-port0\r\n; end\r\n";
  return tail;
}

// The first set, written in full, between the head and the tail.
inline std::string InitialFile() {
  const TAntennaParameters p = SavedSet(0);
  std::ostringstream text;
  text << FileHead() << "[PORT]\r\nPort=" << p.PortNumber << "\r\nRychlost=" << p.BaudRate
       << "\r\nPamet=" << p.AutoSend << "\r\n[Antena]\r\nPrumer smycky=" << p.LoopDiameter
       << "\r\nPrumer smycky jednotka=" << p.LoopDiameterUnit
       << "\r\nPrumer vodice=" << p.WireDiameter
       << "\r\nPrumer vodice jednotka=" << p.WireDiameterUnit << "\r\nMaterial=" << p.Material
       << "\r\n[Ladici cast]\r\nParazitni kapacita=" << p.ParasiticCapacitance
       << "\r\nParazitni kapacita jednotka=" << p.ParasiticCapacitanceUnit
       << "\r\n[Meze frekvence]\r\nHorn\xED kmitocet=" << p.UpperFrequencyLimit
       << "\r\nDolni kmitocet=" << p.LowerFrequencyLimit << "\r\n"
       << FileTail();
  return text.str();
}

struct FileCheck {
  std::string Fault;     // empty when the file is whole
  int FromFirstSet = 0;  // how many of the twelve values are those of set 0
};

inline FileCheck CheckSavedFile(const std::string& path) {
  FileCheck check;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!bytes.starts_with(FileHead()) || !bytes.ends_with(FileTail())) {
    check.Fault = "file cut or damaged:\n" + bytes;
    return check;
  }

  TAntennaParameters p;
  TPortDevices devices;
  LoadSettings(path, p, devices);
  const TAntennaParameters first = SavedSet(0);
  const TAntennaParameters second = SavedSet(1);
  auto expect = [&](const char* name, auto value, auto a, auto b) {
    if (value == a) {
      ++check.FromFirstSet;
    } else if (value != b && check.Fault.empty()) {
      std::ostringstream fault;
      fault << name << " is " << value << ", neither " << a << " nor " << b << "; file:\n" << bytes;
      check.Fault = fault.str();
    }
  };
  expect("Port", p.PortNumber, first.PortNumber, second.PortNumber);
  expect("Rychlost", p.BaudRate, first.BaudRate, second.BaudRate);
  expect("Pamet", p.AutoSend, first.AutoSend, second.AutoSend);
  expect("Prumer smycky", p.LoopDiameter, first.LoopDiameter, second.LoopDiameter);
  expect("Prumer smycky jednotka", p.LoopDiameterUnit, first.LoopDiameterUnit,
         second.LoopDiameterUnit);
  expect("Prumer vodice", p.WireDiameter, first.WireDiameter, second.WireDiameter);
  expect("Prumer vodice jednotka", p.WireDiameterUnit, first.WireDiameterUnit,
         second.WireDiameterUnit);
  expect("Material", p.Material, first.Material, second.Material);
  expect("Parazitni kapacita", p.ParasiticCapacitance, first.ParasiticCapacitance,
         second.ParasiticCapacitance);
  expect("Parazitni kapacita jednotka", p.ParasiticCapacitanceUnit, first.ParasiticCapacitanceUnit,
         second.ParasiticCapacitanceUnit);
  expect("Horni kmitocet", p.UpperFrequencyLimit, first.UpperFrequencyLimit,
         second.UpperFrequencyLimit);
  expect("Dolni kmitocet", p.LowerFrequencyLimit, first.LowerFrequencyLimit,
         second.LowerFrequencyLimit);
  if (check.Fault.empty() &&
      DevicePathForPort(devices, 11) != "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0") {
    check.Fault = "the [Zarizeni] entry is lost; file:\n" + bytes;
  }
  return check;
}

}  // namespace zetl::testing
