#include "port_fault.h"

#include <array>
#include <cerrno>
#include <string_view>

namespace {

struct TFaultText {
  TPortFault Fault;
  std::string_view English;
  std::string_view Czech;  // UTF-8
};

// "<port>" stands for the port's name, "<speed>" for the speed.
constexpr std::array<TFaultText, 12> FaultTexts{{
    {TPortFault::NoDeviceAssigned,
     "no device is assigned; add <port>=<device> to [Zarizeni] in nastaveni.ini",
     "není přiřazeno žádné zařízení; doplňte <port>=<zařízení> do oddílu [Zarizeni] v "
     "nastaveni.ini"},
    {TPortFault::NoSuchDevice, "no such device", "zařízení neexistuje"},
    {TPortFault::PermissionDenied,
     "permission denied; the user must be in the dialout group "
     "(sudo usermod -aG dialout $USER, then log in again)",
     "přístup odepřen; uživatel musí být ve skupině dialout "
     "(sudo usermod -aG dialout $USER, pak se znovu přihlaste)"},
    {TPortFault::Busy, "busy, held by another program", "obsazeno jiným programem"},
    {TPortFault::DeviceError, "input/output error; the device was unplugged or its far end closed",
     "chyba vstupu a výstupu; zařízení bylo odpojeno nebo jeho protějšek skončil"},
    {TPortFault::BadSpeed,
     "the speed <speed> Bd is no line speed; set Rychlost in nastaveni.ini to one such as 9600",
     "rychlost <speed> Bd není rychlost linky; nastavte Rychlost v nastaveni.ini, např. na 9600"},
    {TPortFault::BadAddress,
     "no network address; give tcp://HOST:PORT, for example tcp://192.168.1.20:3001",
     "není síťová adresa; zadejte tcp://POČÍTAČ:PORT, např. tcp://192.168.1.20:3001"},
    {TPortFault::HostNotFound, "host not found", "počítač nenalezen"},
    {TPortFault::Refused, "connection refused; is the server running?",
     "spojení odmítnuto; běží server?"},
    {TPortFault::Unreachable, "host unreachable", "počítač je nedosažitelný"},
    {TPortFault::ConnectTimedOut, "connection timed out", "spojení vypršelo bez odpovědi"},
    {TPortFault::ConnectionClosed, "the server closed the connection", "server ukončil spojení"},
}};

std::string Reason(const TPortCause& cause, bool czech) {
  for (const TFaultText& text : FaultTexts) {
    if (text.Fault != cause.Fault) continue;
    std::string reason(czech ? text.Czech : text.English);
    for (const auto& [mark, value] :
         {std::pair<std::string_view, const std::string&>{"<port>", cause.PortName},
          {"<speed>", cause.SystemText}})
      if (const size_t at = reason.find(mark); at != std::string::npos)
        reason.replace(at, mark.size(), value);
    return reason;
  }
  return czech ? "chyba systému: " + cause.SystemText : cause.SystemText;
}

std::string Described(const TPortCause& cause, bool czech) {
  const std::string device = cause.Device.empty() ? "" : " (" + cause.Device + ")";
  return cause.PortName + device + ": " + Reason(cause, czech);
}

}  // namespace

TPortFault PortFaultOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENODEV:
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
    case EPIPE:
    case ECONNRESET:
      return TPortFault::ConnectionClosed;
    default:
      return TPortFault::Other;
  }
}

std::string EnglishText(const TPortCause& cause) { return Described(cause, false); }

std::string CzechText(const TPortCause& cause) { return Described(cause, true); }

std::string Text(const TPortCause& cause, zetl::TLanguage language) {
  return Described(cause, language == zetl::TLanguage::Czech);
}
