// What a careless or curious operator types: plausible numbers most of the time, and now and
// then signs, blanks, hexadecimal, exponents, markup, format directives and letters from
// outside ASCII. One seeded generator, so that a run can be repeated.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <random>

class TRandomInput {
 public:
  explicit TRandomInput(uint64_t seed) : Engine(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Engine); }
  bool Chance(double p) { return std::bernoulli_distribution(p)(Engine); }
  template <typename T>
  const T& Pick(const QList<T>& items) {
    return items[Below(static_cast<int>(items.size()))];
  }

  // A frequency entry: the worked examples, limits and whole numbers, or any text.
  QString FrequencyText() {
    static const QStringList known{
        "7",  "10", "14",       "30",         "1",           "3500",      "7000", "29",
        "31", " 7", "+7",       "-7",         "3.5",         "1e6",       "7 ",   "7x",
        "",   "0",  "30000000", "2147483647", "-2147483648", "2147483648"};
    if (Chance(0.4)) return Pick(known);
    if (Chance(0.3)) return QString::number(Below(40000));
    return AnyText();
  }

  // A port number: mostly COM2, the simulator.
  QString PortText() {
    static const QStringList others{"1", "3", "0", "-1", "0x2", "$2", " 2", "2 ", "", "x", "99"};
    return Chance(0.9) ? QStringLiteral("2") : Pick(others);
  }

  // An antenna number: the defaults and their neighbours, extremes, or any text.
  QString AntennaNumberText() {
    static const QStringList known{"47",   "4",         "0",          "1",          "-1",
                                   "-47",  "100",       "2000",       "0x2F",       "$2f",
                                   "-$10", "$FFFFFFFF", "2147483647", "-2147483648"};
    if (Chance(0.6)) return Pick(known);
    if (Chance(0.3)) return QString::number(Below(1000) - 100);
    return AnyText();
  }

  // Pieces of everything, up to a few dozen characters.
  QString AnyText() {
    static const QStringList pieces{
        "0",      "1",  "5",  "9",   "12",   "+",     "-",  " ",           "  ",
        ".",      "e",  "E",  "e-",  "$",    "x",     "X",  "0x",          "FF",
        "a",      "f",  "\t", "<b>", "</b>", "&amp;", "%s", "%n",          "%1",
        "'",      "\"", "\\", "Měď", "ž",    "Ω",     "µ",  "\u00A0",      "📡",
        "\u202E", "٣",  ",",  "=",   "[",    "]",     ";",  "99999999999", "0000000000007"};
    QString text;
    const int count = Below(6) + (Chance(0.05) ? 30 : 0);
    for (int i = 0; i < count; ++i) text += Pick(pieces);
    return text;
  }

 private:
  std::mt19937_64 Engine;
};
