#include "file_fault_text.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "atomic_file.h"
#include "write_lock.h"

namespace zetl {

namespace {

using TKind = TFileFault::TKind;

struct TErrorTexts {
  int Error;
  std::string_view Czech;
  std::string_view English;
};

// The system's refusals a settings file meets in practice; any other is named by its number.
constexpr TErrorTexts ErrorTexts[] = {
    {EACCES, "přístup odepřen", "permission denied"},
    {EPERM, "operace není povolena", "operation not permitted"},
    {EROFS, "systém souborů je jen pro čtení", "the file system is read-only"},
    {ENOSPC, "na disku není místo", "no space left on the device"},
    {EDQUOT, "překročena disková kvóta", "the disk quota is exceeded"},
    {EIO, "chyba vstupu/výstupu", "input/output error"},
    {ENOENT, "adresář neexistuje", "the directory does not exist"},
    {ENOTDIR, "část cesty není adresář", "a part of the path is not a directory"},
    {ELOOP, "příliš mnoho symbolických odkazů", "too many symbolic links"},
    {ENAMETOOLONG, "příliš dlouhá cesta", "the path is too long"},
    {EISDIR, "je to adresář", "it is a directory"},
    {ETXTBSY, "soubor je právě používán", "the file is busy"},
};

std::string SystemText(int error, bool czech) {
  for (const TErrorTexts& texts : ErrorTexts)
    if (texts.Error == error) return std::string(czech ? texts.Czech : texts.English);
  if (czech) return "systémová chyba " + std::to_string(error);
  return std::strerror(error);
}

std::string Seconds() { return std::to_string(WriteLockTimeout.count() / 1000); }
std::string Mebibytes() { return std::to_string(MaxReadFileBytes / (1024 * 1024)) + " MiB"; }

std::string Text(const TFileFault& fault, bool czech) {
  switch (fault.Kind) {
    case TKind::None:
      return {};
    case TKind::Locked:
      return czech ? "soubor zapisuje jiný proces ZETL a neuvolnil ho do " + Seconds() + " s"
                   : "another ZETL process held the file for over " + Seconds() + " s";
    case TKind::TooLarge:
      return (czech ? "soubor je větší než " : "the file is larger than ") + Mebibytes();
    case TKind::Unreadable:
      return (czech ? "soubor nelze přečíst: " : "the file cannot be read: ") +
             SystemText(fault.Error, czech);
    case TKind::NotRegularFile:
      return czech ? "cesta nevede k běžnému souboru (adresář, roura, zařízení)"
                   : "the path names no regular file (a directory, a FIFO, a device)";
    case TKind::FileReadOnly:
      return czech ? "soubor je jen pro čtení" : "the file is read-only";
    case TKind::DirectoryReadOnly:
      return czech ? "do adresáře souboru nelze zapisovat" : "its directory is read-only";
    case TKind::System:
      return SystemText(fault.Error, czech);
  }
  return {};
}

}  // namespace

std::string CzechText(const TFileFault& fault) { return Text(fault, true); }
std::string EnglishText(const TFileFault& fault) { return Text(fault, false); }
std::string Text(const TFileFault& fault, TLanguage language) {
  return Text(fault, language == TLanguage::Czech);
}

}  // namespace zetl
