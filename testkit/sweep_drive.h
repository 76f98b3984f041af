// The rig and the bank around the bank sweep's machine, on a virtual clock and without sockets:
// each action costs the time a rig takes to answer it, the link polls PTT during every wait,
// and the meter is the caller's (a table, a curve, or the simulator's SMeter). It records each
// byte written and frequency set, and every move that broke the interlock: a byte without a
// PTT read right before it, a byte or a set while the rig transmits.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bank_sweep.h"

namespace zetl::testkit {

struct TSweepRig {
  // The byte on the line and the VFO changed at ms.
  std::function<void(int32_t byte, int64_t hz, double ms)> Tune = [](int32_t, int64_t, double) {};
  // One S-meter reading at ms; none: the meter does not answer.
  std::function<std::optional<double>(double ms)> Read;
  // PTT at ms (receive unless given).
  std::function<TPtt(double ms)> Ptt = [](double) { return TPtt::Off; };
  // Whether the rig takes a frequency.
  std::function<bool(int64_t hz)> Takes = [](int64_t) { return true; };
  double ReadMs = 50;                // an S-meter read's answer
  double SetMs = 20;                 // a set's answer
  double PttMs = 20;                 // a PTT read's answer
  double PollMs = 100;               // the link's own PTT polls during a wait
  std::optional<int32_t> LoseAtSet;  // the rig goes away instead of this set (0: the first)
  std::optional<int32_t> StopAtSet;  // the operator stops while this set is under way
  std::optional<int32_t> FailAtPut;  // this byte does not leave
};

struct TSweepRun {
  std::optional<TSweepOutcome> Outcome;
  double Ms = 0;
  std::vector<int32_t> Written;
  std::vector<int64_t> Set;
  int64_t RigHz = 0;  // where the VFO stands at the end
  int32_t OnLine = 0;
  std::vector<std::string> Faults;
};

inline TSweepRun DriveSweep(TBankSweep& sweep, const TSweepRig& rig) {
  using TClock = TBankSweep::TClock;
  TSweepRun run;
  run.RigHz = sweep.Start().FrequencyHz;
  run.OnLine = sweep.Start().LineByte;
  int32_t sets = 0, puts = 0;
  const auto at = [&] {
    return TClock::time_point{} + std::chrono::duration_cast<TClock::duration>(
                                      std::chrono::duration<double, std::milli>(run.Ms));
  };
  bool readRightBefore = false;  // the last thing fed was PttRead(Off), answered by a move
  const auto feedPtt = [&] {
    const TPtt now = rig.Ptt(run.Ms);
    TSweepAction next = sweep.PttRead(now, at());
    readRightBefore = now == TPtt::Off &&
                      (next.Step == TSweepStep::PutByte || next.Step == TSweepStep::SetFrequency);
    return next;
  };
  const auto keyed = [&] { return rig.Ptt(run.Ms) != TPtt::Off; };
  // The link's own polls between the requests: their PTT reading comes before the reply of
  // the request under way, and what it leads to wins over what that reply leads to.
  double polledMs = 0;
  const auto poll = [&] {
    if (run.Ms - polledMs < rig.PollMs) return TSweepAction{};
    polledMs = run.Ms;
    return sweep.PttRead(rig.Ptt(run.Ms), at());
  };
  const auto after = [](const TSweepAction& polled, const TSweepAction& replied) {
    return polled.Step == TSweepStep::None ? replied : polled;
  };

  TSweepAction action = sweep.Begin(at());
  for (int guard = 0; guard < 1000000 && action.Step != TSweepStep::Finished; ++guard) {
    switch (action.Step) {
      case TSweepStep::ReadPtt:
        run.Ms += rig.PttMs;
        action = feedPtt();
        break;
      case TSweepStep::PutByte: {
        if (!readRightBefore) run.Faults.push_back("a byte without a PTT read right before");
        if (keyed()) run.Faults.push_back("a byte while keyed");
        readRightBefore = false;
        const bool sent = rig.FailAtPut != puts++;
        if (sent) {
          run.OnLine = action.Byte;
          run.Written.push_back(action.Byte);
          rig.Tune(run.OnLine, run.RigHz, run.Ms);
        }
        action = sweep.BytePut(sent, at());
        break;
      }
      case TSweepStep::SetFrequency: {
        if (keyed()) run.Faults.push_back("a frequency set while keyed");
        if (action.Restoring && !readRightBefore)
          run.Faults.push_back("the frequency put back without a PTT read right before");
        readRightBefore = false;
        if (rig.LoseAtSet == sets) {
          action = sweep.RigLost();
          break;
        }
        ++sets;
        const bool took = rig.Takes(action.FrequencyHz);
        run.Ms += rig.SetMs;
        if (took) {
          run.RigHz = action.FrequencyHz;
          run.Set.push_back(action.FrequencyHz);
          rig.Tune(run.OnLine, run.RigHz, run.Ms);
        }
        if (rig.StopAtSet == sets - 1) {
          // The operator stops while this set is under way; its reply comes after the stop.
          action = sweep.Stop(at());
          if (sweep.FrequencySet(took, at()).Step != TSweepStep::None)
            run.Faults.push_back("the reply of a set left behind went on");
          break;
        }
        const TSweepAction polled = poll();
        action = after(polled, sweep.FrequencySet(took, at()));
        break;
      }
      case TSweepStep::Wait: {
        const double until = std::max(
            std::chrono::duration<double, std::milli>(action.Until - TClock::time_point{}).count(),
            run.Ms + 1);
        TSweepAction next{};
        while (run.Ms < until && next.Step == TSweepStep::None) {
          run.Ms = std::min(run.Ms + rig.PollMs, until);
          if (run.Ms < until) next = feedPtt();
        }
        action = next.Step == TSweepStep::None ? sweep.Waited(at()) : next;
        break;
      }
      case TSweepStep::ReadStrength: {
        run.Ms += rig.ReadMs;
        readRightBefore = false;
        const TSweepAction polled = poll();
        action = after(polled, sweep.StrengthRead(rig.Read(run.Ms), at()));
        break;
      }
      case TSweepStep::None:
      case TSweepStep::Finished:
        run.Faults.push_back("the sweep stalled");
        action = {TSweepStep::Finished, 0, 0, false, {}};
        break;
    }
  }
  run.Outcome = sweep.Outcome();
  return run;
}

}  // namespace zetl::testkit
