// The window's state as comparable text: the parameter set field by field, what the ten
// settings controls show, the settings file as the save writes it, and the operator's
// entries into those controls.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QTest>

#include "antenna_parameters.h"
#include "window_fixture.h"

// The box of an apply that refuses the antenna's numbers.
inline const QString AntennaError =
    QStringLiteral("Parametry antény byly špatně zadány. / Chyba zadávání parametrů");

// Every field in declared order; a real as its shortest exact text, so equal texts mean
// equal bits.
inline QStringList Fields(const zetl::TAntennaParameters& p) {
  const auto real = [](double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
  };
  QStringList weights;
  for (double weight : p.BankWeights) weights << real(weight);
  return {
      "SkinDepth=" + real(p.SkinDepth),
      "WireResistance=" + real(p.WireResistance),
      "Inductance=" + real(p.Inductance),
      "Capacitance=" + real(p.Capacitance),
      "VacuumPermeability=" + real(p.VacuumPermeability),
      "RelativePermeability=" + real(p.RelativePermeability),
      "Conductivity=" + real(p.Conductivity),
      "WireLength=" + real(p.WireLength),
      "LoopUnitFactor=" + real(p.LoopUnitFactor),
      "WireUnitFactor=" + real(p.WireUnitFactor),
      "CapacitanceUnitFactor=" + real(p.CapacitanceUnitFactor),
      "Frequency=" + real(p.Frequency),
      "ParasiticCapacitance=" + real(p.ParasiticCapacitance),
      "LoopDiameter=" + QString::number(p.LoopDiameter),
      "WireDiameter=" + QString::number(p.WireDiameter),
      "TurnCount=" + QString::number(p.TurnCount),
      "FrequencyFactor=" + QString::number(p.FrequencyFactor),
      "LoopDiameterUnit=" + QString::number(p.LoopDiameterUnit),
      "WireDiameterUnit=" + QString::number(p.WireDiameterUnit),
      "ParasiticCapacitanceUnit=" + QString::number(p.ParasiticCapacitanceUnit),
      "UpperFrequencyLimit=" + QString::number(p.UpperFrequencyLimit),
      "LowerFrequencyLimit=" + QString::number(p.LowerFrequencyLimit),
      "BankWeights=" + weights.join(u' '),
      "PortNumber=" + QString::number(p.PortNumber),
      "BaudRate=" + QString::number(p.BaudRate),
      "ControlByte=" + QString::number(p.ControlByte),
      "AutoSend=" + QString::number(p.AutoSend),
      "Material=" + QString::number(p.Material),
  };
}

// The parameter set after a start-up without a settings file, every number written out
// rather than taken from the program's own tables.
inline zetl::TAntennaParameters StartedWithoutFile() {
  zetl::TAntennaParameters p;
  p.VacuumPermeability = 1.2566370614359173e-06;
  p.RelativePermeability = 0.99999;  // copper
  p.Conductivity = 56000000;
  p.LoopUnitFactor = 0.01;          // cm
  p.WireUnitFactor = 0.001;         // mm
  p.CapacitanceUnitFactor = 1e-12;  // pF
  p.LoopDiameter = 47;
  p.WireDiameter = 4;
  p.TurnCount = 1;
  p.LoopDiameterUnit = 2;
  p.WireDiameterUnit = 3;
  p.ParasiticCapacitanceUnit = 4;
  p.UpperFrequencyLimit = 30000000;
  p.LowerFrequencyLimit = 30;
  p.BankWeights = {4e-12, 8e-12, 1.6e-11, 3.2e-11, 6.4e-11, 1.28e-10, 2.56e-10, 5.12e-10};
  p.PortNumber = 2;
  p.BaudRate = 9600;
  p.AutoSend = 1;
  return p;
}

inline void SetAluminium(zetl::TAntennaParameters& p) {
  p.RelativePermeability = 1.000023;
  p.Conductivity = 37000000;
}

// A change to the parameter set, as a table row states it.
using TFieldChange = void (*)(zetl::TAntennaParameters&);
Q_DECLARE_METATYPE(TFieldChange)

inline QStringList FieldsAfter(TFieldChange change) {
  zetl::TAntennaParameters p = StartedWithoutFile();
  change(p);
  return Fields(p);
}

// The ten controls that the start-up fill sets and the apply reads, "name=shown".
inline const char* const SettingsControls[] = {
    "LabeledEdit1", "ComboBox5", "LabeledEdit2", "ComboBox6", "LabeledEdit3",
    "ComboBox7",    "ComboBox1", "Edit2",        "ComboBox3", "CheckBox10"};

inline QString ShownIn(const QWidget& window, const QString& name) {
  const QWidget* control = Find<QWidget>(window, qPrintable(name));
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
  if (const auto* box = qobject_cast<const QCheckBox*>(control))
    return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
  return QStringLiteral("?");
}

inline QStringList Shown(const QWidget& window) {
  QStringList shown;
  for (const char* name : SettingsControls)
    shown << QString::fromLatin1(name) + u'=' + ShownIn(window, QString::fromLatin1(name));
  return shown;
}

// What a start-up without a settings file shows, with some controls showing otherwise.
inline QStringList ShownAfter(const QMap<QString, QString>& changed = {}) {
  QMap<QString, QString> shown{
      {"LabeledEdit1", "47"}, {"ComboBox5", "cm"},     {"LabeledEdit2", "4"}, {"ComboBox6", "mm"},
      {"LabeledEdit3", "0"},  {"ComboBox7", "pF"},     {"ComboBox1", "Měď"},  {"Edit2", "2"},
      {"ComboBox3", "9600"},  {"CheckBox10", "ticked"}};
  shown.insert(changed);
  QStringList lines;
  for (const char* name : SettingsControls)
    lines << QString::fromLatin1(name) + u'=' + shown.value(QString::fromLatin1(name));
  return lines;
}

// Enters "name=value" as the operator would: types into an edit, picks a selector's item,
// clicks the check box into the wanted state ("ticked" or "clear").
inline void Enter(QWidget& window, const QString& entry) {
  const QString name = entry.section(u'=', 0, 0);
  const QString value = entry.section(u'=', 1);
  QWidget* control = Find<QWidget>(window, qPrintable(name));
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->clear();
    QTest::keyClicks(edit, value);
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    const int index = combo->findText(value);
    QVERIFY2(index >= 0, qPrintable(entry));
    combo->setCurrentIndex(index);
  } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
    if (box->isChecked() != (value == QStringLiteral("ticked")))
      QTest::mouseClick(box, Qt::LeftButton);
  }
  QCOMPARE(ShownIn(window, name), value);
}

// The settings file as the save writes it where there was none, with the given keys holding
// other values than the defaults. Lines end in CR LF; "Horní kmitocet" is in code page 1250.
inline QByteArray StoredFile(const QMap<QByteArray, QByteArray>& changed = {}) {
  struct TKey {
    QByteArray Section, Name, Default;
  };
  const TKey keys[] = {
      {"PORT", "Port", "2"},
      {"PORT", "Rychlost", "9600"},
      {"PORT", "Pamet", "1"},
      {"Antena", "Prumer smycky", "47"},
      {"Antena", "Prumer smycky jednotka", "2"},
      {"Antena", "Prumer vodice", "4"},
      {"Antena", "Prumer vodice jednotka", "3"},
      {"Antena", "Material", "0"},
      {"Ladici cast", "Parazitni kapacita", "0"},
      {"Ladici cast", "Parazitni kapacita jednotka", "4"},
      {"Meze frekvence", "Horn\xED kmitocet", "30000000"},
      {"Meze frekvence", "Dolni kmitocet", "30"},
  };
  QByteArray file;
  QByteArray section;
  for (const TKey& key : keys) {
    if (key.Section != section) file += "[" + key.Section + "]\r\n";
    section = key.Section;
    file += key.Name + "=" + changed.value(key.Name, key.Default) + "\r\n";
  }
  return file;
}

inline QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList FilesInCurrentDirectory() {
  return QDir::current().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
