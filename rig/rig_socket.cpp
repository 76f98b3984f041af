#include "rig_socket.h"

#include "program_module.h"

namespace zetl {
namespace {

TRigSocketEntry LinkedEntry = nullptr;

// The module's entry, loaded once; a failed load is tried again at the next connection.
TRigSocketEntry ModuleEntry(QString& error) {
  static TRigSocketEntry entry = nullptr;
  if (entry != nullptr) return entry;
  const TModuleEntry module =
      OpenProgramModule(ZETL_MODULE_DIR "/zetl-rig.so", RigSocketEntryName, "rig socket");
  error = QString::fromStdString(module.Error);
  entry = reinterpret_cast<TRigSocketEntry>(module.Entry);
  return entry;
}

}  // namespace

TRigSocketOpening OpenRigSocket(TRigSocketEvents& events, qint64 readLimit) {
  QString error;
  const TRigSocketEntry entry = LinkedEntry != nullptr ? LinkedEntry : ModuleEntry(error);
  if (entry == nullptr) return {nullptr, error};
  return {std::unique_ptr<TRigSocket>(entry(&events, readLimit)), {}};
}

void UseLinkedRigSocket(TRigSocketEntry entry) { LinkedEntry = entry; }

}  // namespace zetl
