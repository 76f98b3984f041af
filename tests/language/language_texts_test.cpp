// Each text the operator reads in Czech has an English text that is really English: there, free
// of Czech letters, and not the Czech left standing.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "Serial.h"
#include "antenna_parameters.h"
#include "bilingual_text.h"
#include "calibration_text.h"
#include "command_status_text.h"
#include "error_text.h"
#include "file_fault_text.h"
#include "follow_event.h"
#include "port_fault.h"
#include "put_back.h"
#include "readout_text.h"
#include "report.h"
#include "rig_link_state.h"
#include "rig_move.h"
#include "search_outcome_text.h"
#include "sweep_text.h"
#include "tuning.h"

namespace zetl {
namespace {

// One text in both languages. The strings are copies, so a pair does not depend on the table or
// value it was taken from; Family serves to name the group when a check fails.
struct TPair {
  std::string Family;
  std::string Czech;
  std::string English;
};

// Words, not a symbol such as "ur:" or "; ": a letter of Czech's own or three letters in a row.
bool HasWords(std::string_view text) {
  // Letters counted since the last other character: "ur:" gets to 2 before the colon sets it back
  // to 0, so it is no word, while "Off" gets to 3 and is one.
  int run = 0;
  for (const char c : text) {
    // In UTF-8 a byte of 0x80 or more belongs to a character outside ASCII, so one is enough.
    // Without the cast, a platform with signed char would see such bytes as negative and miss
    // them.
    if (static_cast<unsigned char>(c) >= 0x80) return true;
    run = std::isalpha(static_cast<unsigned char>(c)) ? run + 1 : 0;
    if (run == 3) return true;
  }
  return false;
}

// Units the English keeps as the Czech writes them.
bool AsciiButUnits(std::string text) {
  // The text is taken by value because the units are cut out of it. Each unit is more than one
  // byte in UTF-8, so the whole of unit.size() goes, and the search starts over until none is
  // left: "5 µH" becomes "5 H", which passes.
  for (const std::string_view unit : {"µ", "Ω"})
    for (size_t at; (at = text.find(unit)) != std::string::npos;) text.erase(at, unit.size());
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// For texts kept as tables, where each row already holds both languages.
void Add(std::vector<TPair>& pairs, const std::string& family,
         std::span<const TBilingualText> table) {
  for (const TBilingualText& text : table)
    pairs.push_back({family, std::string(text.Czech), std::string(text.English)});
}

// For texts that a function gives for a value and a language: textOf is asked twice per value.
// Callers wrap Text in a lambda, since the name of an overloaded function cannot be deduced as
// TTextOf. The calls are done before AddEach returns, so a lambda may capture locals by reference.
template <class TValue, class TTextOf>
void AddEach(std::vector<TPair>& pairs, const std::string& family,
             std::initializer_list<TValue> values, TTextOf textOf) {
  for (const TValue& value : values)
    pairs.push_back({family, std::string(textOf(value, TLanguage::Czech)),
                     std::string(textOf(value, TLanguage::English))});
}

// Collects the pairs from the tables first, then from the Text functions. Apart from the rig link
// reasons, the values are listed by hand, so a new enumerator is checked only once it is added to
// its list here.
std::vector<TPair> EveryText() {
  std::vector<TPair> pairs;
  Add(pairs, "report", ReportLabelTexts());
  Add(pairs, "readout", ReadoutPhraseTexts());
  Add(pairs, "calibration", CalibrationPhraseTexts());
  Add(pairs, "material", MaterialTexts);

  using TProblem = TCalibrationFit::TProblem;
  using TPointProblem = TCalibrationFit::TPointProblem;
  AddEach(pairs, "fit problem", {TProblem::NoPoints, TProblem::Contradicting, TProblem::Degenerate},
          [](TProblem p, TLanguage l) { return Text(p, l); });
  AddEach(pairs, "point problem", {TPointProblem::Contradicting, TPointProblem::FarOff},
          [](TPointProblem p, TLanguage l) { return Text(p, l); });
  using TCaution = TCalibrationFit::TCaution;
  AddEach(pairs, "fit caution",
          {TCaution::NegativeFixedCapacitance, TCaution::InductanceFarFromModel},
          [](TCaution c, TLanguage l) { return Text(c, l); });

  // Before and after a byte moved: some outcomes say more once one has.
  TResonanceSearch search({7'000'000, 85, [](int32_t) { return 7e6; }, 10, {}});
  // The same search serves both rounds, so the untouched one has to come first: once it has been
  // driven past a byte, the earlier wording can no longer be had from it.
  for (const bool switched : {false, true}) {
    if (switched) {
      // The answers are fed in the order that leads to the first byte: PTT off, a strength, PTT
      // off again, then the byte put. One time stamp does for all of them.
      const auto now = TResonanceSearch::TClock::now();
      search.Begin(now);
      search.PttRead(TPtt::Off, now);
      search.StrengthRead(-40, now);
      search.PttRead(TPtt::Off, now);
      search.BytePut(true, now);
    }
    // Eleven outcomes in two rounds make 22 pairs. The outcome is handed over beside the search,
    // so the search need not really have ended that way.
    AddEach(pairs, "search outcome",
            {TSearchOutcome::ClearPeak, TSearchOutcome::NoClearPeak, TSearchOutcome::Keyed,
             TSearchOutcome::KeyedTooLong, TSearchOutcome::NoPtt, TSearchOutcome::NoSMeter,
             TSearchOutcome::RigLost, TSearchOutcome::PortFailed, TSearchOutcome::Stopped,
             TSearchOutcome::Moved, TSearchOutcome::Interrupted},
            [&](TSearchOutcome o, TLanguage l) { return Text(o, search, ".", l); });
  }
  // OnLine stands here twice, without and with a frequency, so that both forms of its text are
  // compared.
  AddEach(
      pairs, "put back",
      {TPutBack{TPutBackEnd::Nothing, 85, {}, {}}, TPutBack{TPutBackEnd::OnLine, 85, {}, {}},
       TPutBack{TPutBackEnd::OnLine, 85, 7'000'000, {}},
       TPutBack{TPutBackEnd::NotSent, 85, {}, {TCommandStatus::NotSent, {}}},
       TPutBack{TPutBackEnd::KeyedTooLong, 85, {}, {}}, TPutBack{TPutBackEnd::Stopped, 85, {}, {}},
       TPutBack{TPutBackEnd::Following, 85, 7'000'000, {}}},
      [](const TPutBack& p, TLanguage l) { return Text(p, l); });

  AddEach(pairs, "sweep outcome",
          {TSweepOutcome::Pinned, TSweepOutcome::TooFewPeaks, TSweepOutcome::Keyed,
           TSweepOutcome::KeyedTooLong, TSweepOutcome::NoPtt, TSweepOutcome::NoSMeter,
           TSweepOutcome::RigLost, TSweepOutcome::PortFailed, TSweepOutcome::Stopped},
          [](TSweepOutcome o, TLanguage l) { return Text(o, l); });
  AddEach(pairs, "sweep skip",
          {TSweepSkip::QuietBand, TSweepSkip::SignalInPassband, TSweepSkip::PeakAtEdge,
           TSweepSkip::NoPeakShape, TSweepSkip::FrequencyRefused},
          [](TSweepSkip s, TLanguage l) { return Text(s, l); });

  // Statuses that need nothing but themselves. Those about a port follow below with a port number
  // set, and Failed follows with an error to tell.
  AddEach(
      pairs, "command status",
      {TCommandStatus::EntryRejected, TCommandStatus::OutOfRange, TCommandStatus::NotSent,
       TCommandStatus::OutOfBankRange, TCommandStatus::NoCalculation, TCommandStatus::Searching},
      [](TCommandStatus s, TLanguage l) {
        return Text(TCommandResult{s, {}}, l);
      });

  // The reasons are made from their numbers, which holds while they run without gaps from 0 and
  // NoNetworkModule is the last; a reason placed after it must become the new bound.
  std::vector<TRigLinkReason> allReasons;
  for (int r = 0; r <= static_cast<int>(TRigLinkReason::NoNetworkModule); ++r)
    allReasons.push_back(static_cast<TRigLinkReason>(r));
  for (const TRigLinkReason reason : allReasons)
    pairs.push_back({"rig link", std::string(Text(reason, TLanguage::Czech)),
                     std::string(Text(reason, TLanguage::English))});

  using TKind = TFileFault::TKind;
  // The number is an errno value, given for Unreadable and System and 0 for the rest. System comes
  // with two of them, ENOSPC and EROFS.
  AddEach(pairs, "file fault",
          {TFileFault{TKind::Locked, 0}, TFileFault{TKind::TooLarge, 0},
           TFileFault{TKind::Unreadable, EACCES}, TFileFault{TKind::NotRegularFile, 0},
           TFileFault{TKind::FileReadOnly, 0}, TFileFault{TKind::DirectoryReadOnly, 0},
           TFileFault{TKind::System, ENOSPC}, TFileFault{TKind::System, EROFS}},
          [](const TFileFault& f, TLanguage l) { return Text(f, l); });

  // Every fault gets the same port name, device and last member, so the pairs differ by the fault
  // alone.
  AddEach(pairs, "port fault",
          {TPortFault::NoDeviceAssigned, TPortFault::NoSuchDevice, TPortFault::PermissionDenied,
           TPortFault::Busy, TPortFault::DeviceError, TPortFault::BadSpeed, TPortFault::BadAddress,
           TPortFault::HostNotFound, TPortFault::Refused, TPortFault::Unreachable,
           TPortFault::ConnectTimedOut, TPortFault::ConnectionClosed},
          [](TPortFault f, TLanguage l) {
            return Text(TPortCause{"COM2", "/dev/x", f, "0"}, l);
          });
  AddEach(pairs, "port problem", {TPortProblem::Unavailable, TPortProblem::WriteFailed},
          [](TPortProblem problem, TLanguage l) { return Text(problem, 2, l); });
  // A result's port is named in the language.
  AddEach(pairs, "port result",
          {TCommandStatus::PortUnavailable, TCommandStatus::NoPortHeld, TCommandStatus::SendFailed},
          [](TCommandStatus s, TLanguage l) {
            // The port number is set after construction, so that the text has a port to name in
            // each language.
            TCommandResult result{s, {}};
            result.PortNumber = 3;
            return Text(result, l);
          });

  // A loop of diameter 1 and a wire of diameter 4 under the same unit factor: the wire is four
  // times as thick as the loop is wide, so there is no inductance to calculate and NoInductanceOf
  // has a reason to give.
  TAntennaParameters flat;
  flat.LoopDiameter = 1;
  flat.LoopUnitFactor = 0.001;
  flat.WireDiameter = 4;
  flat.WireUnitFactor = 0.001;
  AddEach(pairs, "no inductance", {flat},
          [](const TAntennaParameters& p, TLanguage l) { return Text(NoInductanceOf(p), l); });
  // A result or a forecast says its error in the language.
  AddEach(pairs, "error", {TError{TError::TKind::NoInductance, {}, NoInductanceOf(flat)}},
          [](const TError& error, TLanguage l) {
            // The same error goes through two overloads of Text, for a command result and for a
            // forecast byte. Joined into one string, a Czech letter left in either English half
            // fails the ASCII check.
            return Text(TCommandResult{TCommandStatus::Failed, error}, l) + " / " +
                   Text(TBankByte{7'000'000, {TCommandStatus::Failed, error}}, l);
          });
  using enum TFollowEventKind;
  // Each event sets just the fields given for its kind; the others keep their defaults.
  AddEach(pairs, "follow event",
          {TFollowEvent{.Kind = LinkChanged, .Reason = TRigLinkReason::Refused},
           TFollowEvent{.Kind = InterlockOff},
           TFollowEvent{.Kind = NoByte,
                        .FrequencyHz = 7'000'000,
                        .Result = {TCommandStatus::OutOfBankRange, {}}},
           TFollowEvent{.Kind = FrequencyError, .RigError = 11},
           TFollowEvent{.Kind = WaitingForReceive, .FrequencyHz = 7'000'000, .Byte = 83},
           TFollowEvent{.Kind = Retuned, .Byte = 83},
           TFollowEvent{.Kind = NotSent, .Byte = 83, .Result = {TCommandStatus::NotSent, {}}},
           TFollowEvent{.Kind = OnlyCalculating}},
          [](const TFollowEvent& event, TLanguage l) { return Text(event, l); });
  using enum TRigMoveOutcome;
  AddEach(pairs, "rig move", {Moved, Keyed, NoPtt, Refused, RigLost, Abandoned},
          [](TRigMoveOutcome outcome, TLanguage l) {
            // All outcomes get a frequency and a rig error, whether or not their text quotes them.
            return Text(TRigMove{.Outcome = outcome, .Hz = 7'000'000, .RigError = -9}, l);
          });
  AddEach(pairs, "rig move target", {TCommandStatus::OutOfRange, TCommandStatus::OutOfBankRange},
          [](TCommandStatus status, TLanguage l) {
            // The byte is 83 in both targets; the status inside the result is what changes.
            return Text(TResonanceTarget{.Byte = 83, .Result = {status, {}}}, l);
          });
  return pairs;
}

TEST(LanguageTexts, EveryCzechTextHasItsEnglish) {
  // The checks are EXPECTs, so one run goes through the whole list and reports each bad pair, with
  // the trace giving its family and Czech text.
  for (const TPair& pair : EveryText()) {
    SCOPED_TRACE(pair.Family + ": " + pair.Czech);
    // A text may be empty, but then in both languages: a Czech text without its English fails
    // here, and so does the reverse.
    EXPECT_EQ(pair.Czech.empty(), pair.English.empty());
    EXPECT_TRUE(AsciiButUnits(pair.English)) << pair.English;
    // A symbol may rightly be the same in both languages, so only a text with words has to differ.
    if (HasWords(pair.Czech)) {
      EXPECT_NE(pair.Czech, pair.English);
    }
  }
}

}  // namespace
}  // namespace zetl
