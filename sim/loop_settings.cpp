#include "loop_settings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "ini_file.h"
#include "settings.h"

namespace zetl::sim {

namespace {

// Why the file at path cannot be read as settings; empty when it can. A FIFO or a device
// would block the reader, so only a regular file is opened.
std::string Problem(const std::string& path, TIniSnapshot& snapshot) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return "it is no regular file";
  snapshot = ReadIniSnapshot(path);
  if (snapshot.Status == FileRead::TooLarge) return "it is too large for a settings file";
  if (snapshot.Status != FileRead::Done)
    return snapshot.Error != 0 ? std::strerror(snapshot.Error) : "it cannot be read";
  return {};
}

}  // namespace

TAntennaParameters LoopFromSettings(const std::string& path) {
  TIniSnapshot snapshot;
  if (!path.empty()) {
    const std::string problem = Problem(path, snapshot);
    if (!problem.empty())
      throw std::runtime_error("cannot read the settings file " + path + ": " + problem);
  }
  TAntennaParameters p;
  TPortDevices devices;
  FillParameters(snapshot.Profile, p, devices);
  return p;
}

}  // namespace zetl::sim
