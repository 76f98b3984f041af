/*
 * Gives each reason for a change of the link's state its Czech and English wording. The reason's
 * numeric value picks the row of one constant table, so the table and the enumeration have to
 * change together.
 */
#include "rig_link_state.h"

#include <array>
#include <cstddef>

#include "bilingual_text.h"

namespace zetl {

namespace {

// In the order of TRigLinkReason.
constexpr std::array<TBilingualText, 14> Texts{{
    {"sledování vypnuto", "following stopped"},
    {"připojuji se k rigctld", "connecting to rigctld"},
    {"znovu se připojuji k rigctld", "connecting to rigctld again"},
    {"spojeno, zjišťuji režim VFO", "connected, checking the VFO mode"},
    {"sleduji transceiver", "following the transceiver"},
    {"adresa rigctld nenalezena", "rigctld's host not found"},
    {"rigctld odmítl spojení", "rigctld refused the connection"},
    {"spojení s rigctld se nenavázalo", "no connection to rigctld in time"},
    {"chyba sítě", "network error"},
    {"rigctld ukončil spojení", "rigctld closed the connection"},
    {"rigctld neodpovídá", "no reply from rigctld in time"},
    {"neplatná odpověď rigctld", "broken reply from rigctld"},
    {"příliš dlouhá odpověď rigctld", "overlong reply from rigctld"},
    {"chybí síťový modul programu (zetl-rig.so)",
     "the program's network module (zetl-rig.so) cannot be loaded"},
}};
// NoNetworkModule has to stay the last reason: its value 13 plus 1 equals the 14 rows. A reason
// inserted before it without a row stops the build, but two swapped rows still compile.
static_assert(Texts.size() == static_cast<size_t>(TRigLinkReason::NoNetworkModule) + 1);

}  // namespace

std::string_view Text(TRigLinkReason reason, TLanguage language) {
  return RowOf(Texts, reason).In(language);
}

}  // namespace zetl
