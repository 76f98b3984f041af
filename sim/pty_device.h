// A pseudo-terminal that stands in for the tuning processor's serial port: the program
// opens the slave side by its path, the simulator reads what arrives on the master side.
#pragma once

#include <string>

namespace zetl::sim {

class PtyDevice {
 public:
  // Raises std::system_error when no pseudo-terminal can be had.
  PtyDevice();
  ~PtyDevice();
  PtyDevice(const PtyDevice&) = delete;
  PtyDevice& operator=(const PtyDevice&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }
  // Our own descriptor of the slave: it keeps the terminal alive while the program closes
  // and reopens its side, and it reads the line settings the program made.
  int Slave() const { return slave_; }

  // The far end goes away: writes on the slave fail from now on.
  void CloseMaster();

  // Puts the master in packet mode (each read gives a status byte, or a zero byte and the
  // data) and rests the slave at 0 Bd with EXTPROC, so that every change of the line settings
  // wakes the master with TIOCPKT_IOCTL, and a program's settings differ from those its close
  // puts back. Raises std::system_error when the terminal refuses.
  void WatchSettings();

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
};

}  // namespace zetl::sim
