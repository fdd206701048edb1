/*
 * Explains why a serial port would not open, as a message in the user's language chosen by the
 * error number. For a busy port it names the processes that hold the same device, found by
 * scanning each process's open descriptors under /proc. The program's own process is skipped. The
 * process on a pseudo-terminal's master side is also skipped. For a permission error it names the
 * group that owns the device.
 */
#include "link/PortFailure.h"

#include <dirent.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/model/CoreContext.h"
#include "core/text/TextFormat.h"
#include "link/CSerial.h"

namespace korvane {

namespace {

// The group a device belongs to; serial ports usually belong to dialout.
std::string GroupOf(const std::string& path) {
  struct stat st {};
  // A device that cannot be examined is taken for the usual group.
  if (::stat(path.c_str(), &st) != 0) return "dialout";
  const struct group* g = ::getgrgid(st.st_gid);
  // A group id with no entry is shown as its number.
  return g ? g->gr_name : std::to_string(st.st_gid);
}

std::string RealPath(const std::string& path) {
  // Resolving links lets the pseudo-terminal test and stat see the real device. A path that cannot
  // be resolved is used as given.
  char* real = ::realpath(path.c_str(), nullptr);
  if (!real) return path;
  std::string out(real);
  std::free(real);
  return out;
}

// The number of a pseudo-terminal's slave side (/dev/pts/N); -1 for any other device.
int PtyIndex(const std::string& device) {
  const std::string prefix = "/dev/pts/";
  if (device.rfind(prefix, 0) != 0) return -1;
  const std::string number = device.substr(prefix.size());
  // For example, "/dev/pts/3" gives 3, while "/dev/pts/" and "/dev/pts/3a" give -1.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(number.c_str());
}

// Whether the descriptor fd of process pid is the master side of pseudo-terminal index.
bool IsMasterOf(const std::string& pid, const char* fd, int index) {
  std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
  for (std::string line; std::getline(info, line);)
    if (line.rfind("tty-index:", 0) == 0) return std::atoi(line.c_str() + 10) == index;
  return false;
}

}  // namespace

bool IsPermissionError(int error) { return error == EACCES || error == EPERM; }

std::vector<std::string> PortHolders(const CoreContext& core, const std::string& portName) {
  const std::string device = RealPath(SerialDevicePath(portName));
  struct stat wanted {};
  // When the device cannot be examined, no holders are reported.
  if (::stat(device.c_str(), &wanted) != 0) return {};
  const int pty = PtyIndex(device);
  std::vector<std::string> holders;
  DIR* proc = ::opendir("/proc");
  if (!proc) return holders;
  const std::string self = std::to_string(::getpid());
  while (const dirent* entry = ::readdir(proc)) {
    const std::string pid = entry->d_name;
    // Entries that are not process ids are skipped, and so is this program, so that its own open
    // port is not listed.
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    const std::string fdDir = "/proc/" + pid + "/fd";
    DIR* fds = ::opendir(fdDir.c_str());
    if (!fds) continue;  // another user's process: Linux does not tell
    // The process on the master side of a pseudo-terminal (an emulator, a
    // terminal) is its other end, not a program that took the port.
    bool holds = false, otherEnd = false;
    while (const dirent* fd = ::readdir(fds)) {
      struct stat st {};
      // stat follows each descriptor's link to the file it has open.
      if (fd->d_name[0] == '.' || ::stat((fdDir + "/" + fd->d_name).c_str(), &st) != 0) continue;
      // Matching the device number rather than the path counts every name for the same device.
      if (S_ISCHR(st.st_mode) && st.st_rdev == wanted.st_rdev) holds = true;
      // A process holding the master side is left out even if it also holds the port itself.
      if (pty >= 0 && IsMasterOf(pid, fd->d_name, pty)) otherEnd = true;
    }
    ::closedir(fds);
    if (!holds || otherEnd) continue;
    std::string name;
    std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
    // One entry per process, its command name and id.
    holders.push_back(FormatText(core.LookupText("PORT_PROCESS"), std::vector<std::string>{name, pid}));
  }
  ::closedir(proc);
  return holders;
}

std::string PortOpenReason(const CoreContext& core, const std::string& portName, int error) {
  const std::string path = SerialDevicePath(portName);
  switch (error) {
    case ENOTTY:
    case EISDIR:
    case ENXIO: return core.LookupText("PORT_NOT_SERIAL");
    case ENOENT:
    case ENOTDIR: return core.LookupText("PORT_NOT_FOUND");
    case EBUSY: {
      const std::vector<std::string> holders = PortHolders(core, portName);
      if (holders.empty()) return core.LookupText("PORT_BUSY");
      std::string names;
      // The holders are joined with commas into the busy-by message.
      for (const std::string& h : holders) names += (names.empty() ? "" : ", ") + h;
      return FormatText(core.LookupText("PORT_BUSY_BY"), names);
    }
    case EACCES:
    case EPERM: {
      const std::string group = GroupOf(path);
      return FormatText(core.LookupText("PORT_PERMISSION"), std::vector<std::string>{group, group});
    }
    // The serial layer's own code for a port this program already has open.
    case kSerialAlreadyOpen: return core.LookupText("PORT_ALREADY_OPEN");
    // Any other error falls back to the system's text for its number.
    default: return std::strerror(error);
  }
}

std::string PortOpenFailureText(const CoreContext& core, const std::string& portName, int error) {
  return FormatText(core.LookupText("OpenComPortError"),
                    std::vector<std::string>{portName, PortOpenReason(core, portName, error)});
}

}  // namespace korvane
