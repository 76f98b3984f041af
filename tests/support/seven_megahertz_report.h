// The 22 report lines of the worked case: the defaults at 7 MHz, "." as decimal separator.
#pragma once

#include <QStringList>

// Holds the expected text one line per element, with blank lines, the last included, as empty
// strings, so positions and padding count in an exact comparison. The figures depend on each
// other: the wire length is pi * 0.47 m = 1.4765 m, and the capacitance is 1 / ((2 * pi *
// 7000000)^2 * 1.50485E-6 H) = 3.4352E-10 F, so changing one input alters several lines.
inline const QStringList SevenMegahertzReport{
    QStringLiteral("Zadaná frekvence:           7000000 Hz"),
    QString(),
    QStringLiteral("Parametry antény:"),
    QString(),
    QStringLiteral("     Průměr cívky:          47cm"),
    QStringLiteral("     Průměr vodiče:         4mm"),
    QStringLiteral("     Počet závitů:          1"),
    QStringLiteral("     Parazitní kapacita:    0pF"),
    QString(),
    QStringLiteral("Materiál:                   Měď"),
    QStringLiteral("     ur:                    0.99999"),
    QStringLiteral("     u0:                    1.25663706143592E-6  H.m-1"),
    QStringLiteral("     Konduktivita:          56000000  S.m-1"),
    QString(),
    QStringLiteral("Výpočet:"),
    QString(),
    QStringLiteral("     Délka vodiče:          1.4765485471872  m"),
    QStringLiteral("     Hloubka vniku:         2.54202179377352E-5"),
    QStringLiteral("     Odpor vodiče:          0.0825411603808313  Ohm"),
    QStringLiteral("     Indukčnost:            1.50484775666427E-6  H"),
    QStringLiteral("     Kapacita:              3.43519676467213E-10  F"),
    QString(),
};
