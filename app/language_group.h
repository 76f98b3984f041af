// The "Jazyk / Language" group of the "Ladění" window: the language stored in [Rozhrani],
// which the windows speak from the next start on.
#pragma once

#include <QGroupBox>

class QComboBox;
class QLabel;
namespace zetl {
class TLoopController;
}

namespace zetl {
struct TStoredLanguage;
}

class TLanguageGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit TLanguageGroup(zetl::TLoopController& loop, QWidget* parent = nullptr);

 private:
  void ShowRunningLanguage();
  void ShowNextStart(const zetl::TStoredLanguage& stored);
  void Choose(int index);

  zetl::TLoopController& Loop;
  QComboBox* Choice = nullptr;
  QLabel* Status = nullptr;
};
