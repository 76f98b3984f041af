/*
 * Turns one rigctld request line into a reply, with the events to log and a flag for closing the
 * client; it touches no socket and reads no clock, so callers pass the time in. Answer splits the
 * line, folds long command names to short ones and hands frequency, PTT and level requests to
 * their own methods. The meter holds the frequency and control byte that both inputs share: a
 * frequency request retunes it with the byte it has, and an arriving byte retunes it at the
 * frequency it has.
 */
#include "simulated_rig.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <utility>

namespace zetl::sim {

namespace {

// hamlib's error numbers as rigctld reports them.
constexpr const char* InvalidArgument = "RPRT -1\n";
constexpr const char* NotAvailable = "RPRT -11\n";

// What `rigctl -m 2` asks at its start, beside the requests proper. The ranges are the HF
// bands; the level masks include STRENGTH.
constexpr const char* DumpState =
    "1\n1\n0\n"
    "100000.000000 30000000.000000 0x1ff -1 -1 0x10000003 0x3\n0 0 0 0 0 0 0\n"
    "1800000.000000 30000000.000000 0x1ff 5000 100000 0x10000003 0x3\n0 0 0 0 0 0 0\n"
    "0x1ff 1\n0 0\n0xc 2400\n0 0\n0\n0\n0\n0\n0 \n0 \n"
    "0x0\n0x0\n0x40000000\n0x0\n0x0\n0x0\n"
    "vfo_ops=0x0\nptt_type=0x1\ntargetable_vfo=0x0\n"
    "has_set_vfo=0\nhas_get_vfo=1\nhas_set_freq=1\nhas_get_freq=1\n"
    "has_set_conf=0\nhas_get_conf=0\nhas_power2mW=0\nhas_mW2power=0\ntimeout=0\n"
    "rig_model=2\ndone\n";

RigAnswer Reply(std::string text) { return {std::move(text), false, {}}; }

// A set that succeeded, with what it changed for the log.
RigAnswer Changed(std::string event) { return {"RPRT 0\n", false, {std::move(event)}}; }

std::string Hex(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// rigctld's long command names for the short ones this rig answers.
std::string_view ShortName(std::string_view command) {
  static constexpr std::pair<std::string_view, std::string_view> Names[] = {
      {"\\get_freq", "f"}, {"\\set_freq", "F"},      {"\\get_ptt", "t"},
      {"\\set_ptt", "T"},  {"\\get_level", "l"},     {"\\get_vfo", "v"},
      {"\\get_mode", "m"}, {"\\get_split_vfo", "s"}, {"\\quit", "q"}};
  for (const auto& [name, letter] : Names)
    if (command == name) return letter;
  // Names outside the table pass through with their backslash, which is why Answer compares
  // "\\chk_vfo" and "\\dump_state" in full.
  return command;
}

}  // namespace

// The loop is kept by reference and must outlive the rig; the options are copied.
SimulatedRig::SimulatedRig(const TrueLoop& loop, const MeterOptions& meter,
                           const RigOptions& options, uint64_t seed)
    : Loop_(loop), Options_(options), Meter_(loop, meter, seed, 0, options.StartHz) {}

RigAnswer SimulatedRig::Answer(std::string_view request, double nowMs) {
  // RigServer cuts requests at "\n" alone, so a client that ends lines with "\r\n" leaves a "\r"
  // that would keep "f" from matching.
  if (!request.empty() && request.back() == '\r') request.remove_suffix(1);
  const size_t space = request.find(' ');
  const std::string_view command = ShortName(request.substr(0, space));
  std::string_view argument =
      space == std::string_view::npos ? std::string_view{} : request.substr(space + 1);
  std::string_view vfo;
  // In VFO mode "F VFOA 7100000" arrives here with the argument "VFOA 7100000" and leaves with vfo
  // "VFOA" and argument "7100000". Without the VFO, "F 7100000" takes the number for a VFO name
  // and is refused.
  if (Options_.VfoMode && (command == "f" || command == "F" || command == "t" || command == "T" ||
                           command == "l" || command == "m" || command == "s")) {
    const size_t end = argument.find(' ');
    vfo = argument.substr(0, end);
    argument = end == std::string_view::npos ? std::string_view{} : argument.substr(end + 1);
    if (vfo != "currVFO" && vfo != "VFOA") return Reply(InvalidArgument);
  }
  if (command == "\\chk_vfo") return Reply(Options_.VfoMode ? "1\n" : "0\n");
  if (command == "\\dump_state") return Reply(DumpState);
  if (command == "\\get_powerstat") return Reply("1\n");
  if (command == "v") return Reply("VFOA\n");
  if (command == "s") return Reply("0\nVFOA\n");
  if (command == "m") return Reply("USB\n2400\n");
  // An empty text adds no reply; RigServer still tries to send what is queued before it drops the
  // client.
  if (command == "q" || command == "Q") return {"", true, {}};
  if (command == "f") return Reply(std::to_string(FrequencyHz()) + "\n");
  if (command == "F") {
    RigAnswer answer = SetFrequency(argument, nowMs);
    // A set that names the VFO itself, as one that puts a frequency back does.
    if (vfo == "VFOA" && !answer.Events.empty()) answer.Events.push_back("rig set on VFOA");
    return answer;
  }
  if (command == "t")
    return Reply(Options_.HasPtt ? (Transmitting_ ? "1\n" : "0\n") : NotAvailable);
  if (command == "T") return SetPtt(argument);
  if (command == "l") return Level(argument, nowMs);
  // Unknown commands end here, and so does an empty line.
  return Reply(InvalidArgument);
}

RigAnswer SimulatedRig::SetFrequency(std::string_view argument, double nowMs) {
  // rigctld takes a decimal number and drops the fraction.
  double hz = 0;
  const auto [end, error] = std::from_chars(argument.data(), argument.data() + argument.size(), hz);
  // The whole argument must be a number, so "7100000 Hz" is refused. Writing !(hz >= 1) also turns
  // away NaN, and the upper bound keeps the cast to int64_t in range.
  if (error != std::errc() || end != argument.data() + argument.size() || !(hz >= 1) || hz > 1e10)
    return Reply(InvalidArgument);
  try {
    Meter_.Tune(Meter_.ControlByte(), static_cast<int64_t>(hz), nowMs);
  } catch (const std::invalid_argument&) {
    return Reply(InvalidArgument);  // a frequency the loop cannot be modelled at
  }
  return Changed(Describe());
}

RigAnswer SimulatedRig::SetPtt(std::string_view argument) {
  if (!Options_.HasPtt) return Reply(NotAvailable);
  if (argument != "0" && argument != "1" && argument != "2" && argument != "3")
    return Reply(InvalidArgument);
  // The values 1, 2 and 3 all count as transmitting, so after "T 3" a "t" answers 1.
  Transmitting_ = argument != "0";
  return Changed(std::string("rig ptt: ") + (Transmitting_ ? "on" : "off"));
}

RigAnswer SimulatedRig::Level(std::string_view argument, double nowMs) {
  if (argument != "STRENGTH") return Reply(InvalidArgument);
  if (!Options_.HasSmeter) return Reply(NotAvailable);
  RigAnswer answer = Reply(std::to_string(Meter_.Read(nowMs)) + "\n");
  // Nothing waits here: the delay only travels with the answer, and refusals carry none.
  answer.DelayMs = Options_.AnswerMs;
  return answer;
}

void SimulatedRig::ByteArrived(uint8_t controlByte, double nowMs) {
  Meter_.Tune(controlByte, FrequencyHz(), nowMs);
}

std::string SimulatedRig::Describe() const {
  // Worked out from the current frequency alone; the byte now set on the relays plays no part.
  const uint8_t best = Loop_.BestByte(static_cast<double>(FrequencyHz()));
  return "rig " + std::to_string(FrequencyHz()) + " Hz: the best byte is " + std::to_string(best) +
         " (" + Hex(best) + "), resonance " +
         std::to_string(std::llround(Loop_.ResonanceHz(best))) + " Hz";
}

std::vector<std::string> DescribeTrueLoop(const TrueLoop& loop) {
  char text[160];
  // Henries times 1e6 give uH and farads times 1e12 give pF, so a step of 1.5e-12 F prints as "
  // 1.50".
  std::snprintf(text, sizeof text,
                "loop: L %.4f uH (model %.4f uH), fixed C %.2f pF (model %.2f pF)",
                loop.InductanceH() * 1e6, loop.ModelInductanceH() * 1e6,
                loop.FixedCapacitanceF() * 1e12, loop.ModelFixedCapacitanceF() * 1e12);
  std::string steps = "loop: steps as switched in";
  for (const double step : loop.StepCapacitanceF()) {
    char one[24];
    std::snprintf(one, sizeof one, " %.2f", step * 1e12);
    steps += one;
  }
  return {text, steps + " pF"};
}

}  // namespace zetl::sim
