// The main window: every control of the layout and the command handlers, which read the
// controls, run one of the loop controller's operations and show what it came to.
#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

#include "loop_controller.h"

class QCheckBox;
class TTuningWindow;
namespace zetl {
class TBankMeasurer;
class TLoopFollower;
class TResonanceSearcher;
class TRigLink;
struct TRigAddress;
}  // namespace zetl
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

  zetl::TLoopController Loop;  // the parameter set and the held port

  // The "Ladění" window, made when it is first opened (F2, or the report's context menu).
  TTuningWindow* OpenTuningWindow();
  TTuningWindow* TuningWindow() const { return Tuning.get(); }

  // Follows the transceiver at this rigctld address from now on, with the stored interval
  // and settle time, as the settings say to at start-up when following is switched on there.
  void FollowRig(const zetl::TRigAddress& address);
  zetl::TLoopFollower& Follower() const { return *Following; }
  // The one connection to rigctld, which the follower and any other reader of the rig share.
  zetl::TRigLink& RigLink() const { return *Rig; }

 protected:
  // A search cut short by the end of the program puts the predicted byte back first.
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetUpFrame();
  void PaintBankInMenuBarColour();
  void NameForScreenReaders();
  void ConnectEvents();
  void OfferTuningWindow();
  void StartFollowing();
  void NoteSettingsNotRead();
  void WatchSettings();

  std::array<QCheckBox*, 8> BankBoxes() const;
  zetl::TApplyEntries ApplyEntries() const;
  zetl::TCommandResult CalculateEntry();
  void ShowCalculation();
  void ShowLineByte(const zetl::TLineByte& byte);
  void ShowFrequency(int64_t hz);
  void ShowBank();
  void WriteReport();
  void ShowPortStep(const zetl::TCommandResult& result);
  void ShowSend(const zetl::TCommandResult& result);

  std::unique_ptr<Ui::TFORM1> ui;
  std::unique_ptr<zetl::TRigLink> Rig;
  std::unique_ptr<zetl::TLoopFollower> Following;
  zetl::TLineByteListening LineListening;
  std::unique_ptr<zetl::TResonanceSearcher> Searcher;  // made with the Ladění window
  std::unique_ptr<zetl::TBankMeasurer> Measurer;       // made with the Ladění window
  std::unique_ptr<TTuningWindow> Tuning;
};

// The one window, set while it is being built and cleared when it is gone.
extern TForm1* Form1;
