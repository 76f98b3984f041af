#include "retune_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zetl {
namespace {

using namespace std::chrono_literals;
using TAction = TRetuneAction;

// One bank step per 100 kHz between 1 and 30 MHz, as the controller's limits would give.
TBankByte ByteOf(int64_t hz) {
  // Both limits belong to the range: 1 MHz gives step 10 and 30 MHz gives 300. Outside them only
  // the status is set and the byte keeps its default.
  if (hz < 1'000'000 || hz > 30'000'000) return {hz, {TCommandStatus::OutOfRange, {}}};
  // The division drops the remainder, so 7'074'000 and 7'099'999 both give 70 and 7'100'000 gives
  // 71; the scenarios about moves within one step rest on this.
  return {hz, {}, static_cast<int32_t>(hz / 100'000)};
}

// A poll at AtMs, and what the policy must decide on it. Before the poll, the operator may
// put a byte on the line, or the link may have broken.
struct TStep {
  // Counted from the start of the scenario, not from the previous step, so the times must rise.
  int AtMs;
  // Empty for a poll that got no frequency. Such a step must expect Nothing, since the checks for
  // other actions read the frequency.
  std::optional<int64_t> Hz;
  TPtt Ptt = TPtt::Off;
  TAction Expect = TAction::Nothing;
  // Need not match the rig's frequency: the trim scenario sets 69 while the rig sits in step 70,
  // and the policy must leave it until the rig settles in step 71.
  std::optional<int32_t> OperatorByte = std::nullopt;
  bool LinkBroke = false;
};

struct TScenario {
  std::string Name;
  std::vector<TStep> Steps;
  // A frequency first seen at 0 ms is still unsettled at 299 and settled at 300.
  std::chrono::milliseconds Settle = 300ms;
};

TEST(RetunePolicy, PollSequences) {
  constexpr TPtt Off = TPtt::Off, On = TPtt::On, Unknown = TPtt::Unknown;
  constexpr TPtt Unsupported = TPtt::Unsupported;
  // The frequency and the receive state settle separately, and a retune needs both: with the
  // frequency steady from 0 but PTT first read off at 600, it comes at 900.
  const TScenario scenarios[] = {
      {"retunes once the frequency has settled, then stays",
       {{0, 7'074'000},
        {299, 7'074'000},
        {300, 7'074'000, Off, TAction::Retune},
        {600, 7'074'000}}},
      {"a turning dial retunes only where it stops",
       {{0, 7'000'000},
        {250, 7'100'000},
        {500, 7'200'000},
        {750, 7'300'000},
        {1000, 7'300'000},
        {1050, 7'300'000, Off, TAction::Retune}}},
      {"no chatter within one bank step",
       {{0, 7'074'000},
        {300, 7'074'000, Off, TAction::Retune},
        {400, 7'080'000},
        {700, 7'080'000},
        {800, 7'099'999},
        {1100, 7'099'999},
        {1200, 7'100'000},
        {1500, 7'100'000, Off, TAction::Retune}}},
      {"transmitting holds the retune until PTT has read 0 for the settle time",
       {{0, 7'074'000, On},
        {300, 7'074'000, On, TAction::BlockedByPtt},
        {600, 7'074'000, Off, TAction::BlockedByPtt},
        {899, 7'074'000, Off, TAction::BlockedByPtt},
        {900, 7'074'000, Off, TAction::Retune}}},
      {"a keying during the wait starts the PTT wait anew",
       {{0, 7'074'000, On},
        {300, 7'074'000, Off, TAction::BlockedByPtt},
        {500, 7'074'000, On, TAction::BlockedByPtt},
        {700, 7'074'000, Off, TAction::BlockedByPtt},
        {1000, 7'074'000, Off, TAction::Retune}}},
      {"an unanswered PTT holds like transmitting",
       {{0, 7'074'000},
        {300, 7'074'000, Off, TAction::Retune},
        {400, 14'074'000, Unknown},
        {700, 14'074'000, Unknown, TAction::BlockedByPtt},
        {800, 14'074'000, Off, TAction::BlockedByPtt},
        {1100, 14'074'000, Off, TAction::Retune}}},
      {"a rig that cannot report PTT is followed with the interlock off",
       {{0, 7'074'000, Unsupported},
        {300, 7'074'000, Unsupported, TAction::Retune},
        {400, 7'174'000, Unsupported},
        {700, 7'174'000, Unsupported, TAction::Retune}}},
      {"a frequency without a byte runs nothing and says why",
       {{0, 50'000'000},
        {300, 50'000'000, Off, TAction::OutOfRange},
        {600, 50'000'000, On, TAction::OutOfRange},
        {700, 7'074'000},
        {1000, 7'074'000, Off, TAction::Retune},
        {1100, 500'000},
        {1400, 500'000, Off, TAction::OutOfRange},
        {1500, 7'074'000},
        {1800, 7'074'000}}},  // back within the step the line still holds
      {"a trim holds until the rig settles on another byte",
       {{0, 7'074'000},
        {300, 7'074'000, Off, TAction::Retune},
        {400, 7'074'000, Off, TAction::Nothing, 69},
        {500, 7'090'000},
        {800, 7'090'000},
        {900, 7'150'000},
        {1200, 7'150'000, Off, TAction::Retune}}},
      {"no retune to the byte the operator's Calculate put on the line",
       {{0, 14'150'000, Off, TAction::Nothing, 141},
        {300, 14'150'000},
        {400, 14'250'000},
        {700, 14'250'000, Off, TAction::Retune}}},
      {"a poll without a frequency starts the settle time anew",
       {{0, 7'074'000},
        {200, std::nullopt},
        {300, 7'074'000},
        {599, 7'074'000},
        {600, 7'074'000, Off, TAction::Retune}}},
      {"after a broken link the frequency and PTT settle anew",
       {{0, 7'074'000},
        {300, 7'074'000, Off, TAction::Retune},
        {400, 7'174'000},
        {800, 7'174'000, Off, TAction::Nothing, std::nullopt, true},
        {1099, 7'174'000},
        {1100, 7'174'000, Off, TAction::Retune}}},
      {"without a settle time the first poll retunes",
       {{0, 7'074'000, Off, TAction::Retune},
        {50, 7'174'000, Off, TAction::Retune},
        {100, 7'274'000, On, TAction::BlockedByPtt},
        {150, 7'274'000, Off, TAction::Retune}},
       0ms},
  };
  for (const TScenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.Name);
    // A new policy for each scenario, so no reading or line byte leaks into the next.
    TRetunePolicy policy(scenario.Settle, ByteOf);
    const TRetunePolicy::TClock::time_point start;
    for (const TStep& step : scenario.Steps) {
      SCOPED_TRACE("at " + std::to_string(step.AtMs) + " ms");
      // Told before the poll, because the decision on this same poll must already count with that
      // byte or that break.
      if (step.OperatorByte) policy.LineByteSet(*step.OperatorByte);
      if (step.LinkBroke) policy.ForgetReadings();
      const TRetuneDecision decision = policy.Observe({step.Hz, step.Hz ? 0 : -5, step.Ptt},
                                                      start + std::chrono::milliseconds(step.AtMs));
      EXPECT_EQ(decision.Action, step.Expect);
      // Checked on quiet steps too. An Unknown PTT keeps the interlock on; only Unsupported lifts
      // it.
      EXPECT_EQ(decision.InterlockOff, step.Ptt == Unsupported);
      if (step.Expect == TAction::Nothing) continue;
      EXPECT_EQ(decision.FrequencyHz, step.Hz);
      // Holds for refusals as well: a blocked retune must name the byte it waits to send, and an
      // out-of-range one must carry the status that explains it.
      const TBankByte bank = ByteOf(*step.Hz);
      EXPECT_EQ(decision.Bank.FrequencyHz, bank.FrequencyHz);
      EXPECT_EQ(decision.Bank.Byte, bank.Byte);
      EXPECT_EQ(decision.Bank.Status(), bank.Status());
    }
  }
}

}  // namespace
}  // namespace zetl
