/*
 * Turns a write fault into a clause in the requested language by table lookup and placeholder
 * filling. The fault's kind picks a row of FaultTexts; for the kinds that carry a system error
 * number, a second lookup in ErrorTexts words that number, and the result goes into the first
 * text's "{error}". Both tables depend on their order: FaultTexts follows the kinds, and
 * ErrorTexts ends with its catch-all row.
 */
#include "file_fault_text.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

#include "atomic_file.h"
#include "bilingual_text.h"
#include "write_lock.h"

namespace zetl {

namespace {

using TKind = TFileFault::TKind;

// Pairs an error number with its wording; the row placed last serves by position, so new rows go
// before it.
struct TErrorText {
  int Error;
  TBilingualText Text;
};

// The system's refusals a settings file meets in practice; any other is named as the last row
// has it: "{number}" stands for its number, "{system}" for the system's own words.
constexpr TErrorText ErrorTexts[] = {
    {EACCES, {"přístup odepřen", "permission denied"}},
    {EPERM, {"operace není povolena", "operation not permitted"}},
    {EROFS, {"systém souborů je jen pro čtení", "the file system is read-only"}},
    {ENOSPC, {"na disku není místo", "no space left on the device"}},
    {EDQUOT, {"překročena disková kvóta", "the disk quota is exceeded"}},
    {EIO, {"chyba vstupu/výstupu", "input/output error"}},
    {ENOENT, {"adresář neexistuje", "the directory does not exist"}},
    {ENOTDIR, {"část cesty není adresář", "a part of the path is not a directory"}},
    {ELOOP, {"příliš mnoho symbolických odkazů", "too many symbolic links"}},
    {ENAMETOOLONG, {"příliš dlouhá cesta", "the path is too long"}},
    {EISDIR, {"je to adresář", "it is a directory"}},
    {ETXTBSY, {"soubor je právě používán", "the file is busy"}},
    {0, {"systémová chyba {number}", "{system}"}},
};

// In the order of TKind: "{seconds}" stands for the lock's time-out, "{size}" for the largest
// file read, "{error}" for the system's refusal.
constexpr std::array<TBilingualText, 8> FaultTexts{{
    {"", ""},
    {"soubor zapisuje jiný proces ZETL a neuvolnil ho do {seconds} s",
     "another ZETL process held the file for over {seconds} s"},
    {"soubor je větší než {size}", "the file is larger than {size}"},
    {"soubor nelze přečíst: {error}", "the file cannot be read: {error}"},
    {"cesta nevede k běžnému souboru (adresář, roura, zařízení)",
     "the path names no regular file (a directory, a FIFO, a device)"},
    {"soubor je jen pro čtení", "the file is read-only"},
    {"do adresáře souboru nelze zapisovat", "its directory is read-only"},
    {"{error}", "{error}"},
}};
// System is the last kind, so its value plus one must equal the 8 rows. Only the count is checked;
// the order of the rows has to be kept by hand.
static_assert(static_cast<size_t>(TKind::System) + 1 == FaultTexts.size());

std::string SystemText(int error, TLanguage language) {
  // The scan halts on the last row even without a match, so the pointer stays valid: an unlisted
  // 16 gives "systémová chyba 16" in Czech and the system's own words in English.
  const TErrorText* row = std::begin(ErrorTexts);
  while (row->Error != error && row + 1 != std::end(ErrorTexts)) ++row;
  return Filled(row->Text.In(language),
                {{"{number}", std::to_string(error)}, {"{system}", std::strerror(error)}});
}

}  // namespace

std::string Text(const TFileFault& fault, TLanguage language) {
  // Integer division drops any part of a second, and 4194304 bytes read as "4 MiB". The error
  // number is looked up just for the two kinds whose text contains "{error}".
  return Filled(RowOf(FaultTexts, fault.Kind).In(language),
                {{"{seconds}", std::to_string(WriteLockTimeout.count() / 1000)},
                 {"{size}", std::to_string(MaxReadFileBytes / (1024 * 1024)) + " MiB"},
                 {"{error}", fault.Kind == TKind::Unreadable || fault.Kind == TKind::System
                                 ? SystemText(fault.Error, language)
                                 : std::string()}});
}

}  // namespace zetl
