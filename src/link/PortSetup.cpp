/*
 * Loads the five stored port texts and turns them into numbers, then opens the port with them and
 * reports the outcome through the link's view. It also lists the serial devices a user can pick
 * right now. OpenPortFromSettings records the view, then hands the parsed settings to OpenPort,
 * which writes them into link.settings and closes, opens and sets up link.port. When the open
 * fails, link.port.LastError() is read afterwards to choose the extra log line, so nothing may
 * touch the port between the failed call and that read. ListComPorts takes the names under
 * /sys/class/tty, sorts them with NaturalLess, and keeps only those whose /dev node opens now.
 */
#include "link/PortSetup.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/text/ParseNumber.h"
#include "core/text/TextFormat.h"
#include "link/LinkReport.h"
#include "link/PortFailure.h"

namespace korvane {

PortSettingsText LoadPortSettings(const IniFile& settings) {
  PortSettingsText text;
  // The struct's current value is passed as the fallback, so a key that is not there keeps the
  // default: the port stays empty and the baud rate stays "57600".
  text.port = settings.Get("Port", "Value", text.port);
  text.baudrate = settings.Get("Baudrate", "Value", text.baudrate);
  text.databit = settings.Get("Databit", "Value", text.databit);
  text.parity = settings.Get("Parity", "Value", text.parity);
  text.stopbit = settings.Get("Stopbit", "Value", text.stopbit);
  return text;
}

void StorePortSettings(IniFile& settings, const PortSettingsText& text) {
  settings.Set("Port", "Value", text.port);
  settings.Set("Baudrate", "Value", text.baudrate);
  settings.Set("Databit", "Value", text.databit);
  settings.Set("Parity", "Value", text.parity);
  settings.Set("Stopbit", "Value", text.stopbit);
}

PortSettings ParsePortSettings(const PortSettingsText& text) {
  PortSettings settings;
  settings.portName = text.port;
  // An empty text becomes 0, as the header says.
  settings.baudRate = static_cast<uint32_t>(ParseNumber(text.baudrate, 0));
  settings.dataBits = static_cast<uint32_t>(ParseNumber(text.databit, 0));
  settings.parity = static_cast<uint32_t>(ParseNumber(text.parity, 0));
  settings.stopBits = static_cast<uint32_t>(ParseNumber(text.stopbit, 0));
  return settings;
}

bool OpenPort(LinkContext& link, const PortSettings& settings) {
  // The settings are stored before anything is opened, so link.settings holds the latest choice
  // even when the open fails.
  link.settings = settings;
  // Whatever port was open before is closed first, so a failed open leaves no port open.
  link.port.Close();
  // Only a result of 0 counts as success; otherwise Setup is skipped and the port's LastError is
  // left for the caller.
  if (link.port.Open(settings.portName, 0, 0, false) != 0) return false;
  return link.port.Setup(settings.baudRate, settings.dataBits, settings.parity, settings.stopBits) == 0;
}

bool OpenPortFromSettings(LinkContext& link, ILinkView* mainWindow, const PortSettingsText& stored) {
  link.view = mainWindow;
  // An empty name means no port was chosen, so the not-ready text is shown and the port is not
  // touched.
  if (stored.port.empty()) {
    Report(link, link.core.LookupText("SELECT_PORT_NOTREADY"), kColourFailure, true, false, false);
    return false;
  }
  if (OpenPort(link, ParsePortSettings(stored))) {
    Report(link, FormatText(link.core.LookupText("Dev-Connected"), stored.port), kColourSuccess, true, false, false);
    return true;
  }
  // The disconnect text appears on every failure; the detailed reason is added only below.
  Report(link, FormatText(link.core.LookupText("Dev-Disconnect"), stored.port), kColourFailure, true, false, false);
  // A refusal the user can mend is said in the log, with how.
  if (IsPermissionError(link.port.LastError()))
    Report(link, PortOpenFailureText(link.core, stored.port, link.port.LastError()), kColourFailure, false, true, true);
  return false;
}

// A digit run is compared with a digit run by value; anything else is compared character by
// character. For "ttyS2" against "ttyS10", "ttyS" matches, then run "2" (length 1) meets run "10"
// (length 2), so a comes first. "ttyS007" and "ttyS7" compare equal, so neither is less.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
      size_t ie = i, je = j;
      while (ie < a.size() && std::isdigit(static_cast<unsigned char>(a[ie]))) ++ie;
      while (je < b.size() && std::isdigit(static_cast<unsigned char>(b[je]))) ++je;
      // Compare digit runs by value: strip leading zeros, then length, then digits.
      size_t is = i, js = j;
      while (is + 1 < ie && a[is] == '0') ++is;
      while (js + 1 < je && b[js] == '0') ++js;
      // Once leading zeros are gone, a shorter run is the smaller number.
      if (ie - is != je - js) return ie - is < je - js;
      const int c = a.compare(is, ie - is, b, js, je - js);
      if (c != 0) return c < 0;
      i = ie;
      j = je;
      continue;
    }
    // Any pair other than two digits is compared as raw characters.
    if (a[i] != b[j]) return a[i] < b[j];
    ++i;
    ++j;
  }
  // When one string runs out, the one with less left over sorts first, so "tty" comes before
  // "ttyS0". Equal remainders give false, as a strict ordering needs.
  return a.size() - i < b.size() - j;
}

std::vector<std::string> ListComPorts() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // The error_code forms end the loop without throwing; a missing /sys/class/tty gives an empty
  // list.
  for (fs::directory_iterator it("/sys/class/tty", ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code exists;
    // Only entries that have a "device" entry under them are kept.
    if (!fs::exists(it->path() / "device", exists)) continue;
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end(), NaturalLess);
  std::vector<std::string> ports;
  for (const std::string& name : names) {
    const std::string path = "/dev/" + name;
    // Serial drivers refuse to open a port without hardware behind it, so
    // what opens now is what a user can pick.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A port that cannot be opened is left out for any reason, including lack of permission or
    // being held by another program.
    if (fd < 0) continue;
    ::close(fd);
    ports.push_back(path);
  }
  return ports;
}

}  // namespace korvane
