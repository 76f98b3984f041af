/*
 * Sorts errno values into fault kinds and turns fault kinds into sentences in either of two
 * languages. A caller gets its kind from PortFaultOfErrno or names one itself, carries it in a
 * TPortCause, and Text makes words of it only once the language is known. The tables are constant
 * and indexed by enum value, so their row order is part of the code's meaning.
 */
#include "port_fault.h"

#include <array>
#include <cerrno>
#include <string_view>

#include "bilingual_text.h"

namespace {

using zetl::TBilingualText;

// In the order of TPortFault: "{port}" stands for the port's name, "{system}" for the
// system's words or the speed.
constexpr std::array<TBilingualText, 13> FaultTexts{{
    {"není přiřazeno žádné zařízení; doplňte {port}=<zařízení> do oddílu [Zarizeni] v "
     "nastaveni.ini",
     "no device is assigned; add {port}=<device> to [Zarizeni] in nastaveni.ini"},
    {"zařízení neexistuje", "no such device"},
    {"přístup odepřen; uživatel musí být ve skupině dialout "
     "(sudo usermod -aG dialout $USER, pak se znovu přihlaste)",
     "permission denied; the user must be in the dialout group "
     "(sudo usermod -aG dialout $USER, then log in again)"},
    {"obsazeno jiným programem", "busy, held by another program"},
    {"chyba vstupu a výstupu; zařízení bylo odpojeno nebo jeho protějšek skončil",
     "input/output error; the device was unplugged or its far end closed"},
    {"rychlost {system} Bd není rychlost linky; nastavte Rychlost v nastaveni.ini, např. na 9600",
     "the speed {system} Bd is no line speed; set Rychlost in nastaveni.ini to one such as 9600"},
    {"není síťová adresa; zadejte tcp://POČÍTAČ:PORT, např. tcp://192.168.1.20:3001",
     "no network address; give tcp://HOST:PORT, for example tcp://192.168.1.20:3001"},
    {"počítač nenalezen", "host not found"},
    {"spojení odmítnuto; běží server?", "connection refused; is the server running?"},
    {"počítač je nedosažitelný", "host unreachable"},
    {"spojení vypršelo bez odpovědi", "connection timed out"},
    {"server ukončil spojení", "the server closed the connection"},
    {"chyba systému: {system}", "{system}"},
}};
// Other is the last enumerator, so its value plus one is the row count: 12 + 1 = 13. A fault added
// before it without a row stops the build; two rows swapped would not, and would give the wrong
// sentence.
static_assert(static_cast<size_t>(TPortFault::Other) + 1 == FaultTexts.size());

// In the order of TPortProblem.
constexpr std::array<TBilingualText, 2> ProblemTexts{{
    {"Port {port} není k dispozici", "Port {port} is not available"},
    {"Zápis na port {port} selhal", "Writing to port {port} failed"},
}};

}  // namespace

std::string PortName(int32_t portNumber) { return "COM" + std::to_string(portNumber); }

// Kinds such as BadAddress, HostNotFound or BadSpeed have no errno here and are set by whoever
// detects them. For Other the caller must also keep the system's words in SystemText, because that
// row has little or no text of its own.
TPortFault PortFaultOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    // A device node can exist with no device behind it, which open reports as ENXIO; for the
    // operator that equals a missing one.
    case ENXIO:
      return TPortFault::NoSuchDevice;
    case EACCES:
    case EPERM:
      return TPortFault::PermissionDenied;
    case EBUSY:
      return TPortFault::Busy;
    case EIO:
      return TPortFault::DeviceError;
    case ECONNREFUSED:
      return TPortFault::Refused;
    case ENETUNREACH:
    case EHOSTUNREACH:
      return TPortFault::Unreachable;
    case ETIMEDOUT:
      return TPortFault::ConnectTimedOut;
    // TTcpLine also passes EPIPE itself when it has no socket or reads the end of the stream, so
    // an orderly close and a reset give the same sentence.
    case EPIPE:
    case ECONNRESET:
      return TPortFault::ConnectionClosed;
    default:
      return TPortFault::Other;
  }
}

// An empty device drops the brackets too: "COM2: no device is assigned; ..." and not "COM2 ():
// ...".
std::string Text(const TPortCause& cause, zetl::TLanguage language) {
  const std::string device = cause.Device.empty() ? "" : " (" + cause.Device + ")";
  return cause.PortName + device + ": " +
         zetl::Filled(zetl::RowOf(FaultTexts, cause.Fault).In(language),
                      {{"{port}", cause.PortName}, {"{system}", cause.SystemText}});
}

// Takes the number, not a finished name, so that the port is spelled by PortName here as well: 2
// gives "Port COM2 is not available".
std::string Text(TPortProblem problem, int32_t portNumber, zetl::TLanguage language) {
  return zetl::Filled(zetl::RowOf(ProblemTexts, problem).In(language),
                      {{"{port}", PortName(portNumber)}});
}
