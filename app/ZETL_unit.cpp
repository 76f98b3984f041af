#include "ZETL_unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QIcon>
#include <QLabel>
#include <string>

#include "Serial.h"
#include "application.h"
#include "number_text.h"
#include "report.h"
#include "settings.h"
#include "tuning.h"
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // setupUi's parameter is named after the window
#include "ui_ZETL_unit.h"
#pragma GCC diagnostic pop
#include "window_fonts.h"

TForm1* Form1 = nullptr;

// The resources of a static library are registered by hand, once.
static void InitResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(zetl);
    return true;
  }();
  (void)registered;
}

namespace {

std::string Text(const QString& text) { return text.toStdString(); }
QString Text(const std::string& text) { return QString::fromStdString(text); }

// Where the window opens; the layout file records it, but only its size is loaded from it.
constexpr QPoint WindowPosition{216, 49};

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TFORM1>()) {
  Form1 = this;  // set before anything else, so code run while building finds the window
  InitResources();
  ui->setupUi(this);
  SetUpFrame();
  zetl::app::ApplyWindowFonts(*this, *ui);
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  PaintBankInMenuBarColour();
  NameForScreenReaders();
  ConnectEvents();
  ui->Edit1->setFocus();
  zetl::app::Guard([this] { FormCreate(); });
}

TForm1::~TForm1() {
  hide();
  zetl::app::Guard([this] { FormDestroy(); });
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetUpFrame() {
  // A fixed single border with system menu, minimise and close, and no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(size());
  move(WindowPosition);
  setWindowIcon(QIcon(QStringLiteral(":/zetl/icon.png")));
}

void TForm1::PaintBankInMenuBarColour() {
  // The platform's menu-bar colour is the window colour of the menu bar's palette. The
  // bank boxes are transparent and show it; the buttons paint their own face.
  QPalette palette = ui->GroupBox4->palette();
  palette.setColor(QPalette::Window, QApplication::palette("QMenuBar").color(QPalette::Window));
  ui->GroupBox4->setPalette(palette);
  ui->GroupBox4->setAutoFillBackground(true);
}

void TForm1::NameForScreenReaders() {
  const auto name = [](QWidget* control, QLabel* label) {
    label->setBuddy(control);
    control->setAccessibleName(label->text());
  };
  name(ui->Edit1, ui->Label1);
  name(ui->ComboBox1, ui->Label6);
  name(ui->Edit2, ui->Label7);
  name(ui->ComboBox3, ui->Label8);
  ui->ComboBox4->setAccessibleName(QStringLiteral("Jednotka frekvence"));
  ui->ComboBox5->setAccessibleName(QStringLiteral("Jednotka průměru cívky"));
  ui->ComboBox6->setAccessibleName(QStringLiteral("Jednotka průměru vodiče cívky"));
  ui->ComboBox7->setAccessibleName(QStringLiteral("Jednotka základní / parazitní kapacity"));
  ui->Memo1->setAccessibleName(ui->GroupBox1->title());
  for (QCheckBox* box : BankBoxes()) box->setAccessibleDescription(ui->GroupBox4->title());
  ui->CheckBox1->setAccessibleDescription(ui->GroupBox4->title());
}

void TForm1::ConnectEvents() {
  const auto guarded = [this](void (TForm1::*handler)()) {
    return [this, handler] { zetl::app::Guard([this, handler] { (this->*handler)(); }); };
  };
  connect(ui->Button1, &QPushButton::clicked, this, guarded(&TForm1::Button1Click));
  connect(ui->Button2, &QPushButton::clicked, this, guarded(&TForm1::Button2Click));
  connect(ui->Button4, &QPushButton::clicked, this, guarded(&TForm1::Button4Click));
  connect(ui->Button5, &QPushButton::clicked, this, guarded(&TForm1::Button5Click));
}

std::array<QCheckBox*, 8> TForm1::BankBoxes() const {
  return {ui->CheckBox2, ui->CheckBox3, ui->CheckBox4, ui->CheckBox5,
          ui->CheckBox6, ui->CheckBox7, ui->CheckBox8, ui->CheckBox9};
}

void TForm1::Button5Click() { close(); }

void TForm1::Button1Click() {
  const auto outcome =
      zetl::Calculate(AntennaParameters, Text(ui->Edit1->text()), ui->ComboBox4->currentIndex());
  if (outcome == zetl::TCalculationOutcome::Accepted) {
    ShowBank();
    WriteReport();
  } else {
    zetl::app::MessageBox(QStringLiteral("Byla zadána špatně hodnota frekvence"),
                          QStringLiteral("Chyba zadávání"));
  }
  ReopenPort();
}

double TForm1::mocnina(int32_t base, int32_t exponent) { return zetl::mocnina(base, exponent); }

void TForm1::FormCreate() {
  auto& p = AntennaParameters;
  p.TurnCount = 1;
  p.VacuumPermeability = zetl::VacuumPermeabilityValue;
  zetl::LoadSettings(zetl::SettingsFilePath(), p, PortDevices);

  const int32_t material = p.Material == 0 ? 0 : 1;  // any other stored value is aluminium
  zetl::SelectMaterial(p, material);
  ui->ComboBox1->setCurrentIndex(material);

  ui->LabeledEdit3->setText(Text(zetl::FloatToStr(p.ParasiticCapacitance)));
  ui->LabeledEdit1->setText(Text(zetl::IntToStr(p.LoopDiameter)));
  ui->LabeledEdit2->setText(Text(zetl::IntToStr(p.WireDiameter)));
  zetl::FillBankWeights(p);
  ui->Edit2->setText(Text(zetl::IntToStr(p.PortNumber)));

  // A speed that is not an item leaves "9600" shown, while the port uses the stored one.
  const int baudIndex = ui->ComboBox3->findText(Text(zetl::IntToStr(p.BaudRate)));
  if (baudIndex >= 0) ui->ComboBox3->setCurrentIndex(baudIndex);
  ui->CheckBox10->setChecked(p.AutoSend == 1);

  // A unit index outside its table leaves the layout's item shown and the factor at 0.0.
  if (zetl::SelectLengthUnit(p.LoopDiameterUnit, p.LoopDiameterUnit, p.LoopUnitFactor))
    ui->ComboBox5->setCurrentIndex(p.LoopDiameterUnit);
  if (zetl::SelectLengthUnit(p.WireDiameterUnit, p.WireDiameterUnit, p.WireUnitFactor))
    ui->ComboBox6->setCurrentIndex(p.WireDiameterUnit);
  if (zetl::SelectCapacitanceUnit(p.ParasiticCapacitanceUnit, p.ParasiticCapacitanceUnit,
                                  p.CapacitanceUnitFactor))
    ui->ComboBox7->setCurrentIndex(p.ParasiticCapacitanceUnit);
}

void TForm1::Button2Click() {
  auto& p = AntennaParameters;
  const std::string loopDiameter = Text(ui->LabeledEdit1->text());
  const std::string wireDiameter = Text(ui->LabeledEdit2->text());
  const std::string baseCapacitance = Text(ui->LabeledEdit3->text());
  const bool numbersValid = zetl::IsIntegerText(loopDiameter) &&
                            zetl::IsIntegerText(wireDiameter) &&
                            zetl::IsIntegerText(baseCapacitance);

  zetl::SelectLengthUnit(ui->ComboBox5->currentIndex(), p.LoopDiameterUnit, p.LoopUnitFactor);
  zetl::SelectLengthUnit(ui->ComboBox6->currentIndex(), p.WireDiameterUnit, p.WireUnitFactor);
  zetl::SelectCapacitanceUnit(ui->ComboBox7->currentIndex(), p.ParasiticCapacitanceUnit,
                              p.CapacitanceUnitFactor);

  if (numbersValid) {
    p.LoopDiameter = zetl::StrToInt(loopDiameter);
    p.WireDiameter = zetl::StrToInt(wireDiameter);
    p.ParasiticCapacitance = zetl::StrToInt(baseCapacitance);
    const int material = ui->ComboBox1->currentIndex();
    if (material == 0 || material == 1) {
      zetl::SelectMaterial(p, material);
      p.Material = material;
    }
  } else {
    zetl::app::MessageBox(QStringLiteral("Parametry antény byly špatně zadány."),
                          QStringLiteral("Chyba zadávání parametrů"));
  }

  p.PortNumber = zetl::StrToInt(Text(ui->Edit2->text()));  // a bad number ends the apply here
  p.BaudRate = zetl::StrToInt(Text(ui->ComboBox3->currentText()));
  p.AutoSend = ui->CheckBox10->isChecked() ? 1 : 0;
  zetl::SaveSettings(zetl::SettingsFilePath(), p);
}

void TForm1::Button4Click() { SendControlByte(); }

void TForm1::FormDestroy() { SerialPort.reset(); }

void TForm1::ShowBank() {
  const auto boxes = BankBoxes();
  for (int k = 0; k < 8; ++k)
    boxes[static_cast<size_t>(k)]->setChecked(
        zetl::BankStepSwitchedIn(AntennaParameters.ControlByte, k));
}

void TForm1::WriteReport() {
  const zetl::TReportSelectorTexts selectors{
      Text(ui->ComboBox5->currentText()), Text(ui->ComboBox6->currentText()),
      Text(ui->ComboBox7->currentText()), Text(ui->ComboBox1->currentText())};
  const auto lines =
      zetl::ReportLines(AntennaParameters, selectors, zetl::CurrentDecimalSeparator());
  int index = 0;
  for (const std::string& line : lines) ui->Memo1->SetLine(index++, Text(line));
}

// The port step that ends every Calculate: the held port is released, the current port is
// opened afresh (an error leaves the command with no port held), and the control byte goes
// out when automatic sending is on.
void TForm1::ReopenPort() {
  const auto& p = AntennaParameters;
  SerialPort.reset();
  SerialPort = std::make_unique<TSerial>(p.PortNumber, p.BaudRate,
                                         zetl::DevicePathForPort(PortDevices, p.PortNumber));
  if (p.AutoSend == 1) SendControlByte();
}

// The guarded send: whatever goes wrong while sending is shown, and the program ends.
void TForm1::SendControlByte() {
  try {
    if (!SerialPort) throw PortUnavailable(AntennaParameters.PortNumber);
    SerialPort->SendByte(static_cast<uint8_t>(AntennaParameters.ControlByte & 0xFF));
  } catch (const zetl::Exception& error) {
    zetl::app::MessageBox(QString::fromUtf8(error.what()), QStringLiteral("Chyba"));
    zetl::app::Terminate();
  }
}
