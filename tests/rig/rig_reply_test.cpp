/*
 * Feeds single reply lines, as rigctld sends them, to the parser for each kind of question and
 * compares the outcome with a table. The frequency and strength parsers return a kind with a value
 * and an error, while those for PTT, VFO mode and a set return an optional that is empty for a
 * broken line. "RPRT n" reports a status: 0 is good news only as the answer to a set, and is
 * broken where a value is due. Lines are matched whole, so a stray blank or "\r" breaks them. No
 * state passes from one line to the next.
 */
#include "rig_reply.h"

#include <gtest/gtest.h>

#include <string>

namespace zetl {
namespace {

// Hz and Error default to 0 and are still compared, so a Broken row also demands that the parser
// leaves both at 0.
struct TFrequencyCase {
  std::string Line;
  TReplyKind Kind;
  int64_t Hz = 0;
  int32_t Error = 0;
};

TEST(RigReply, FrequencyIsWholeHzOrTheRigsError) {
  // Eighteen digits pass and nineteen do not, although 1000000000000000000 would fit in 64 bits. A
  // fraction must be exactly six zeros. The literal with the zero byte is split because "\074"
  // would be read as one octal character, and its length of 5 is given because the string would
  // otherwise end at that byte.
  const TFrequencyCase cases[] = {
      {"7074000", TReplyKind::Value, 7074000},
      {"0", TReplyKind::Value, 0},
      {"10000000000", TReplyKind::Value, 10000000000},  // 10 GHz: past 32 bits
      {"999999999999999999", TReplyKind::Value, 999999999999999999},
      {"7074000.000000", TReplyKind::Value, 7074000},  // "%f" of servers that mimic rigctld
      {"RPRT -5", TReplyKind::RigError, 0, -5},
      {"RPRT 1", TReplyKind::RigError, 0, 1},
      {"RPRT -2147483648", TReplyKind::RigError, 0, INT32_MIN},
      {"RPRT 0", TReplyKind::Broken},  // success where a value is due
      {"RPRT -2147483649", TReplyKind::Broken},
      {"RPRT", TReplyKind::Broken},
      {"RPRT  -5", TReplyKind::Broken},
      {"RPRT +5", TReplyKind::Broken},
      {"rprt -5", TReplyKind::Broken},
      {"1000000000000000000", TReplyKind::Broken},  // 19 digits
      {"", TReplyKind::Broken},
      {"-7074000", TReplyKind::Broken},
      {"+7074000", TReplyKind::Broken},
      {"7074000.5", TReplyKind::Broken},
      {"7074000.000", TReplyKind::Broken},
      {"7074000.0000000", TReplyKind::Broken},
      {".000000", TReplyKind::Broken},
      {"7074000\r", TReplyKind::Broken},
      {" 7074000", TReplyKind::Broken},
      {"7074000 ", TReplyKind::Broken},
      {"7e6", TReplyKind::Broken},
      {"0x6BF0C0", TReplyKind::Broken},
      {std::string("70\0"
                   "74",
                   5),
       TReplyKind::Broken},
      {"Frequency: 7074000", TReplyKind::Broken},
  };
  for (const TFrequencyCase& c : cases) {
    SCOPED_TRACE(c.Line);
    const TFrequencyReply reply = ParseFrequencyReply(c.Line);
    EXPECT_EQ(reply.Kind, c.Kind);
    EXPECT_EQ(reply.Hz, c.Hz);
    EXPECT_EQ(reply.Error, c.Error);
  }
}

// Error -11 means the rig cannot tell PTT at all, other errors that it could not tell this time.
// An empty result is different from both: the line was no proper reply.
TEST(RigReply, PttIsOnOffOrWhyTheRigCannotSay) {
  const std::pair<std::string, std::optional<TPtt>> cases[] = {
      {"0", TPtt::Off},
      {"1", TPtt::On},
      {"2", TPtt::On},  // transmitting from the microphone
      {"3", TPtt::On},  // transmitting data
      {"RPRT -11", TPtt::Unsupported},
      {"RPRT -5", TPtt::Unknown},
      {"RPRT 1", TPtt::Unknown},
      {"4", std::nullopt},
      {"RPRT 0", std::nullopt},
      {"-1", std::nullopt},
      {"0.000000", std::nullopt},  // the fraction is the frequency's alone
      {"on", std::nullopt},
      {"", std::nullopt},
      {"1\r", std::nullopt},
  };
  for (const auto& [line, ptt] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParsePttReply(line), ptt);
  }
}

TEST(RigReply, VfoModeIsZeroOrOneAndAnErrorMeansNone) {
  const std::pair<std::string, std::optional<bool>> cases[] = {
      {"0", false},
      {"1", true},
      {"RPRT -1", false},  // a server without the command
      {"RPRT 1", false},
      {"2", std::nullopt},
      {"RPRT 0", std::nullopt},
      {"CHKVFO 1", true},  // older rigctld
      {"CHKVFO 0", false},
      {"CHKVFO RPRT -1", std::nullopt},
      {"CHKVFO  1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, vfoMode] : cases) {
    SCOPED_TRACE(line);
    // Both sides are optionals, so a reply of false and a broken line do not compare as equal.
    EXPECT_EQ(ParseVfoModeReply(line), vfoMode);
  }
}

// Here a minus sign is allowed, and the range is that of 32 bits: -2147483648 is a value,
// 2147483648 is broken.
TEST(RigReply, StrengthIsSignedDbOrTheRigsError) {
  const struct {
    std::string Line;
    TReplyKind Kind;
    int32_t Db = 0;
    int32_t Error = 0;
  } cases[] = {
      {"-54", TReplyKind::Value, -54},
      {"0", TReplyKind::Value, 0},
      {"12", TReplyKind::Value, 12},
      {"-2147483648", TReplyKind::Value, INT32_MIN},
      {"2147483648", TReplyKind::Broken},  // past 32 bits
      {"RPRT -11", TReplyKind::RigError, 0, -11},
      {"RPRT 0", TReplyKind::Broken},
      {"+12", TReplyKind::Broken},
      {"-", TReplyKind::Broken},
      {"-54.0", TReplyKind::Broken},
      {"-54\r", TReplyKind::Broken},
      {"", TReplyKind::Broken},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const TStrengthReply reply = ParseStrengthReply(c.Line);
    EXPECT_EQ(reply.Kind, c.Kind);
    EXPECT_EQ(reply.Db, c.Db);
    EXPECT_EQ(reply.Error, c.Error);
  }
}

// Success is an optional holding 0, which still tests as true, so a caller has to look at the
// number and not just at whether there is one.
TEST(RigReply, ASetTookOrGivesTheRigsError) {
  const std::pair<std::string, std::optional<int32_t>> cases[] = {
      {"RPRT 0", 0},          {"RPRT -1", -1},
      {"RPRT -11", -11},      {"7000000", std::nullopt},  // a value where a status is due
      {"RPRT", std::nullopt}, {"RPRT 0\r", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [line, status] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(ParseSetReply(line), status);
  }
}

}  // namespace
}  // namespace zetl
