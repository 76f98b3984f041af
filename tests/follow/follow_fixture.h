// What the window's and zetl follow's tests of following share: a settings file that follows
// a rigctld on loopback with short timings, the bytes of the frequencies they set, and the
// misbehaving peers each must survive without a byte on the line.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

#include "fake_rigctld.h"
#include "rig_link_state.h"

// Short, so that each test stays quick: a frequency has settled within 150 ms of its first poll.
constexpr int IntervalMs = 50;
constexpr int SettleMs = 100;
// Long enough for any frequency the last poll saw to have been acted on, on a busy machine.
constexpr int ActedOnMs = 4 * (IntervalMs + SettleMs);

// The control bytes of the default loop (47 cm copper, 4 mm wire).
constexpr int SevenMegahertzByte = 0x55;        // 7000000 Hz, and 7010000 and 7020000 Hz too
constexpr int SevenPointOneMegahertzByte = 83;  // 7100000 Hz
constexpr int TwentyMetreByte = 21;             // 14074000 Hz

// zetl-sim's terminal as COM2, and [Sledovani] pointing at 127.0.0.1:port.
inline QByteArray FollowSettings(const QString& devicePath, quint16 port, bool enabled = true) {
  return "[Zarizeni]\r\nCOM2=" + devicePath.toLocal8Bit() +
         "\r\n[Sledovani]\r\nZapnuto=" + QByteArray(enabled ? "1" : "0") +
         "\r\nAdresa=127.0.0.1:" + QByteArray::number(port) +
         "\r\nInterval=" + QByteArray::number(IntervalMs) +
         "\r\nUstaleni=" + QByteArray::number(SettleMs) + "\r\n";
}

enum class TPeer { Junk, Silent, ClosesWithinReply, Flood };
Q_DECLARE_METATYPE(TPeer)
Q_DECLARE_METATYPE(zetl::TRigLinkReason)

// A flood far beyond anything the follower may hold.
constexpr qint64 FloodBytes = 256 << 20;

// Each bad peer offers a frequency in range, so a follower that took its reply for one
// would put a byte on the line.
inline TFakeRigctld::TAnswer PeerAnswer(TPeer peer, TFloodRecord& flood) {
  switch (peer) {
    case TPeer::Junk:
      return Replies("0\n", "7074000 Hz\n", "0\n");
    case TPeer::Silent:
      return Silence();
    case TPeer::ClosesWithinReply:
      return Replies("0\n", "7074000", "0\n", true);
    case TPeer::Flood:
      return Flood(FloodBytes, flood);
  }
  return Silence();
}

// Rows: the peer, and why the follower drops it.
inline void AddMisbehavingPeerRows() {
  using zetl::TRigLinkReason;
  QTest::addColumn<TPeer>("peer");
  QTest::addColumn<TRigLinkReason>("reason");
  QTest::newRow("junk for a frequency") << TPeer::Junk << TRigLinkReason::BrokenReply;
  QTest::newRow("accepts and never answers") << TPeer::Silent << TRigLinkReason::NoReply;
  QTest::newRow("closes within a reply") << TPeer::ClosesWithinReply << TRigLinkReason::Closed;
  QTest::newRow("a flood of bytes") << TPeer::Flood << TRigLinkReason::LongReply;
}
