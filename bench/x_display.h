// The X display that the benchmark's programs show their windows on: the one DISPLAY names,
// or, when DISPLAY is not set, an Xvfb server of our own that lives as long as this object.
#pragma once

#include <sys/types.h>

#include <string>

class TXDisplay {
 public:
  // Throws when an own server is needed and does not start.
  TXDisplay();
  ~TXDisplay();
  TXDisplay(const TXDisplay&) = delete;
  TXDisplay& operator=(const TXDisplay&) = delete;

  // The display's name as DISPLAY gives it, e.g. ":1".
  const std::string& Name() const { return DisplayName; }
  // Whether the display is a server of our own.
  bool IsOwn() const { return Server > 0; }

 private:
  void StartServer();
  void StopServer();

  std::string DisplayName;
  pid_t Server = -1;
};
