// A transceiver on the true loop as rigctld presents it: its frequency, PTT and S-meter, and
// the answers of rigctld's default protocol, one request line at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "true_loop.h"

namespace zetl::sim {

struct RigOptions {
  int64_t StartHz = 7'000'000;
  bool HasSmeter = true;  // false: "l STRENGTH" answers RPRT -11
  bool HasPtt = true;     // false: t and T answer RPRT -11
  double AnswerMs = 0;    // how long the rig takes to answer "l STRENGTH"
  // As rigctld --vfo: \chk_vfo answers 1, and every request but v names its VFO right after
  // the command word (currVFO or VFOA, the rig's only one).
  bool VfoMode = false;
};

struct RigAnswer {
  std::string Text;                 // the reply, each line ended by "\n"
  bool Close = false;               // the client said goodbye (q)
  std::vector<std::string> Events;  // what changed, for the log
  double DelayMs = 0;               // the rig answers this long after the request
};

class SimulatedRig {
 public:
  // The relays start empty (byte 0), the receiver on options.StartHz, in receive.
  SimulatedRig(const TrueLoop& loop, const MeterOptions& meter, const RigOptions& options,
               uint64_t seed);

  // One request line, without its line end, arriving at nowMs.
  RigAnswer Answer(std::string_view request, double nowMs);

  // A byte arrived on the tuning processor's line at nowMs.
  void ByteArrived(uint8_t controlByte, double nowMs);

  bool Transmitting() const { return Transmitting_; }
  int64_t FrequencyHz() const { return Meter_.FrequencyHz(); }

  // "rig 7000000 Hz: the best byte is 78 (0x4E), resonance 7001234 Hz"
  std::string Describe() const;

 private:
  RigAnswer SetFrequency(std::string_view argument, double nowMs);
  RigAnswer SetPtt(std::string_view argument);
  RigAnswer Level(std::string_view argument, double nowMs);

  const TrueLoop& Loop_;
  RigOptions Options_;
  SMeter Meter_;
  bool Transmitting_ = false;
};

// The true loop's figures beside the model's, one line each, for a person to compare.
std::vector<std::string> DescribeTrueLoop(const TrueLoop& loop);

}  // namespace zetl::sim
