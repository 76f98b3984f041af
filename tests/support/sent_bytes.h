// The bytes a test's zetl sent to zetl-sim --rig, read back through the simulator's marker.
#pragma once

#include <QList>
#include <QStringList>
#include <QtTest>

#include "simulator_process.h"

// Sends the marker and takes every byte shown before it, in order, into sent; fails the test on
// any byte that arrived while the rig's PTT was on. The lines read are added to seen, which may
// hold lines read earlier, and the marker's line left out.
inline void TakeSentBytes(TSimulatorProcess& simulator, QStringList& seen, QList<int>& sent) {
  seen += simulator.LinesThroughMarker();
  const QString marker = QString::asprintf("0x%02X ", TSimulatorProcess::MarkerByte);
  QVERIFY2(!seen.isEmpty() && seen.last().startsWith(marker), qPrintable(seen.join(u'\n')));
  seen.removeLast();
  for (const QString& line : std::as_const(seen)) {
    if (!line.contains(QStringLiteral("  in: "))) continue;
    QVERIFY2(line.endsWith(QStringLiteral("  ptt: off")), qPrintable(line));
    sent << line.section(u' ', 0, 0).toInt(nullptr, 16);
  }
}
