// The main window: every control of the layout, the parameter set, the held serial port
// and the command handlers.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "antenna_parameters.h"
#include "settings.h"

class QCheckBox;
class TSerial;
namespace Ui {
class TFORM1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Handlers, each run through the application's guard by the event wiring.
  void Button5Click();  // Exit
  void Button1Click();  // Calculate
  double mocnina(int32_t base, int32_t exponent);
  void FormCreate();
  void Button2Click();  // Apply
  void Button4Click();  // Set processor
  void FormDestroy();

  zetl::TAntennaParameters AntennaParameters;  // all zero until FormCreate
  std::unique_ptr<TSerial> SerialPort;         // empty while no port is held
  zetl::TPortDevices PortDevices;              // COM n -> device, from the settings

 private:
  void SetUpFrame();
  void PaintBankInMenuBarColour();
  void NameForScreenReaders();
  void ConnectEvents();

  std::array<QCheckBox*, 8> BankBoxes() const;
  void ShowBank();
  void WriteReport();
  void ReopenPort();
  void SendControlByte();

  std::unique_ptr<Ui::TFORM1> ui;
};

// The one window, set while it is being built and cleared when it is gone.
extern TForm1* Form1;
