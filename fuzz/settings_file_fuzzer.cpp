// The settings on arbitrary file bytes: load them, save twelve arbitrary values over them and
// load them again. Nothing may crash; the values saved come back; every line that is not one
// of the twelve keys stays as it was and where it was; the device map is untouched; and
// saving the same values again changes no byte.
//
// Every input runs in memory. A fixed share of the inputs, chosen by a hash of the input,
// runs through a real file as well: there no temporary file may be left beside it, and the
// file's bytes must be exactly those of the profile in memory. The file does a whole-file
// atomic replace per key, too slow to take on every input.
//
// Input: a first line of twelve integers, the values to save in the order of the file's
// keys; the rest is the file as it lies on disk before the save (none when empty).
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "antenna_parameters.h"
#include "ini_file.h"
#include "memory_ini_file.h"
#include "require.h"
#include "settings.h"

namespace {

using zetl::fuzz::Require;

struct TKey {
  std::string_view Section;
  std::string_view Name;
};

// The twelve keys in file order; "Horní" with the single byte ED of code page 1250.
constexpr std::array<TKey, 12> Keys{{
    {"PORT", "Port"},
    {"PORT", "Rychlost"},
    {"PORT", "Pamet"},
    {"Antena", "Prumer smycky"},
    {"Antena", "Prumer smycky jednotka"},
    {"Antena", "Prumer vodice"},
    {"Antena", "Prumer vodice jednotka"},
    {"Antena", "Material"},
    {"Ladici cast", "Parazitni kapacita"},
    {"Ladici cast", "Parazitni kapacita jednotka"},
    {"Meze frekvence", "Horn\xED kmitocet"},
    {"Meze frekvence", "Dolni kmitocet"},
}};

std::array<int32_t, 12> StoredValues(const zetl::TAntennaParameters& p) {
  return {p.PortNumber,
          p.BaudRate,
          p.AutoSend,
          p.LoopDiameter,
          p.LoopDiameterUnit,
          p.WireDiameter,
          p.WireDiameterUnit,
          p.Material,
          static_cast<int32_t>(p.ParasiticCapacitance),
          p.ParasiticCapacitanceUnit,
          p.UpperFrequencyLimit,
          p.LowerFrequencyLimit};
}

zetl::TAntennaParameters WithStoredValues(const std::array<int32_t, 12>& v) {
  zetl::TAntennaParameters p;
  p.PortNumber = v[0];
  p.BaudRate = v[1];
  p.AutoSend = v[2];
  p.LoopDiameter = v[3];
  p.LoopDiameterUnit = v[4];
  p.WireDiameter = v[5];
  p.WireDiameterUnit = v[6];
  p.Material = v[7];
  p.ParasiticCapacitance = v[8];  // always a whole number within the 32-bit range
  p.ParasiticCapacitanceUnit = v[9];
  p.UpperFrequencyLimit = v[10];
  p.LowerFrequencyLimit = v[11];
  return p;
}

// Up to twelve numbers, each wrapped to 32 bits; missing ones 0.
std::array<int32_t, 12> ReadValues(std::string_view line) {
  std::array<int32_t, 12> values{};
  const std::string text(line);
  const char* position = text.c_str();
  for (int32_t& value : values) {
    char* end = nullptr;
    const long long number = std::strtoll(position, &end, 10);
    if (end == position) break;
    value = static_cast<int32_t>(static_cast<uint32_t>(number));
    position = end;
  }
  return values;
}

// A directory of our own for the file, on a memory file system where there is one.
class TScratchDirectory {
 public:
  TScratchDirectory() {
    const std::filesystem::path shm = "/dev/shm";
    const auto parent =
        std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    std::string pattern = parent / "zetl-fuzz-XXXXXX";
    Require(::mkdtemp(pattern.data()) != nullptr);
    Path = pattern;
  }
  ~TScratchDirectory() { std::filesystem::remove_all(Path); }

  std::filesystem::path Path;
};

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines without their "\n"; a "\r" before it stays part of the line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool SameNameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Which of the twelve keys a line may set, judged loosely (any section, a byte-order mark
// allowed): only used to permit a change, never to demand one. -1 for none.
int KeyOfLine(std::string_view line) {
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return -1;
  const std::string_view name = TrimBlanks(line.substr(0, equals));
  for (size_t k = 0; k < Keys.size(); ++k) {
    if (SameNameIgnoringAsciiCase(name, Keys[k].Name)) return static_cast<int>(k);
  }
  return -1;
}

// The line the save writes for key k: its name as spelled here, "=", the value's text.
bool IsKeyLineWithValue(std::string_view line, size_t k, const std::array<int32_t, 12>& values) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  const std::string_view name = Keys[k].Name;
  return line.starts_with(name) && line.substr(name.size()).starts_with('=') &&
         line.substr(name.size() + 1) == std::to_string(values[k]);
}

bool IsSectionHeader(std::string_view content, std::string_view section) {
  return content.size() == section.size() + 2 && content.front() == '[' && content.back() == ']' &&
         content.substr(1, section.size()) == section;
}

// A line the save may add: a header of one of the four sections or the line of one of the
// twelve keys, ended by "\r\n" or "\n".
bool MayBeAdded(std::string_view line, const std::array<int32_t, 12>& values) {
  const std::string_view content = line.ends_with('\r') ? line.substr(0, line.size() - 1) : line;
  for (size_t k = 0; k < Keys.size(); ++k) {
    if (IsSectionHeader(content, Keys[k].Section)) return true;
    if (IsKeyLineWithValue(line, k, values)) return true;
  }
  return false;
}

// An old line of key k rewritten in place: what stood before the value stays, the value is
// the new one.
bool IsRewritten(std::string_view oldLine, std::string_view newLine,
                 const std::array<int32_t, 12>& values) {
  const int k = KeyOfLine(oldLine);
  if (k < 0 || KeyOfLine(newLine) != k) return false;
  const size_t equals = oldLine.find('=');
  return newLine.substr(0, equals + 1) == oldLine.substr(0, equals + 1) &&
         TrimBlanks(newLine.substr(equals + 1)) == std::to_string(values[static_cast<size_t>(k)]);
}

// The new file is the old one with some lines of the twelve keys rewritten and lines added;
// every other line is there, unchanged and in its order. An old last line without a line
// end may gain a "\r" before the "\n" that the save puts after it.
void CheckOtherLinesKept(std::string_view before, std::string_view after,
                         const std::array<int32_t, 12>& values) {
  const auto oldLines = Lines(before);
  const auto newLines = Lines(after);
  const bool lastUnterminated = !before.empty() && !before.ends_with('\n');
  size_t j = 0;
  for (size_t i = 0; i < oldLines.size(); ++i) {
    const bool last = lastUnterminated && i + 1 == oldLines.size();
    for (;; ++j) {
      Require(j < newLines.size());
      const std::string_view o = oldLines[i];
      const std::string_view n = newLines[j];
      if (o == n || (last && n == std::string(o) + "\r")) break;
      if (IsRewritten(o, n, values)) break;
      Require(MayBeAdded(n, values));
    }
    ++j;
  }
  for (; j < newLines.size(); ++j) Require(MayBeAdded(newLines[j], values));
}

// Loads the profile, saves the values over it, loads it again and saves again, holding each
// step to the rules above. Returns the bytes after the first save.
std::string CheckSaveOver(zetl::TIniProfile& profile, const std::function<std::string()>& bytes,
                          std::string_view original, const std::array<int32_t, 12>& values) {
  zetl::TAntennaParameters loaded;
  zetl::TPortDevices devicesBefore;
  zetl::LoadSettings(profile, loaded, devicesBefore);

  const zetl::TAntennaParameters saved = WithStoredValues(values);
  zetl::SaveSettings(profile, saved);  // an error here escapes and ends the run as a finding
  const std::string written = bytes();

  zetl::TPortDevices devicesAfter;
  zetl::LoadSettings(profile, loaded, devicesAfter);
  Require(StoredValues(loaded) == values);
  Require(devicesAfter == devicesBefore);
  CheckOtherLinesKept(original, written, values);

  zetl::SaveSettings(profile, saved);
  Require(bytes() == written);
  return written;
}

// One input in this many also goes through the file.
constexpr uint64_t FileRunShare = 16;

uint64_t Fnv1aHash(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3;
  return hash;
}

std::string CheckSaveOverFile(std::string_view original, const std::array<int32_t, 12>& values) {
  static TScratchDirectory scratch;
  const std::filesystem::path file = scratch.Path / "nastaveni.ini";
  std::filesystem::remove(file);
  if (!original.empty()) std::ofstream(file, std::ios::binary) << original;

  zetl::TIniFile profile(file);
  const std::string written = CheckSaveOver(
      profile, [&] { return ReadBytes(file); }, original, values);
  Require(std::distance(std::filesystem::directory_iterator(scratch.Path),
                        std::filesystem::directory_iterator()) == 1);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t lineEnd = input.find('\n');
  const auto values = ReadValues(input.substr(0, lineEnd));
  const std::string_view original =
      lineEnd == std::string_view::npos ? std::string_view() : input.substr(lineEnd + 1);

  zetl::TMemoryIniFile profile{std::string(original)};
  const std::string written = CheckSaveOver(
      profile, [&] { return profile.Text(); }, original, values);

  if (Fnv1aHash(input) % FileRunShare == 0) Require(CheckSaveOverFile(original, values) == written);
  return 0;
}
