/*
 * Gathers what every device command needs: port options laid over the settings file the desktop
 * application saves, a watcher that turns SIGINT and SIGTERM into a cancel, and a Device that
 * opens one port and runs one operation on it. Device::Open has to succeed before Device::Run is
 * called. Run keeps an InterruptWatch alive only while the operation runs, so the two signals are
 * blocked and watched only during that time.
 */
#include "cli/CliDevice.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include <cstring>

#include "core/text/TextFormat.h"
#include "link/IniFile.h"
#include "link/OperationRunner.h"
#include "link/PortFailure.h"
#include "link/PortSetup.h"

namespace korvane {

// Zero and the empty string mean "not given" to Resolve; the CLI11 checks reject other values at
// parse time, so Resolve only ever sees listed parities and stop bits.
void PortOptions::AddLineOptions(CLI::App* sub) {
  sub->add_option("--baud", baud, "Baud rate (default: the saved one)")->type_name("N");
  sub->add_option("--databits", dataBits, "Data bits")->check(CLI::Range(5, 8))->type_name("N");
  sub->add_option("--parity", parity, "Parity")
      ->check(CLI::IsMember({"none", "odd", "even", "mark", "space"}))
      ->type_name("none|odd|even|mark|space");
  sub->add_option("--stopbits", stopBits, "Stop bits")->check(CLI::IsMember({1, 2}))->type_name("1|2");
}

void PortOptions::Add(CLI::App* sub) {
  sub->add_option("--port", port, "Serial port (device path or name under /dev; default: the saved one)")
      ->type_name("P");
  AddLineOptions(sub);
}

// Starts from the saved settings and lays each given option over them. A non-empty portName beats
// --port, and a 0 in baud, dataBits or stopBits leaves the saved value.
PortSettings PortOptions::Resolve(const std::string& portName) const {
  IniFile ini;
  ini.Load(SettingsFilePath());
  PortSettings s = ParsePortSettings(LoadPortSettings(ini));
  if (!portName.empty()) s.portName = portName;
  else if (!port.empty()) s.portName = port;
  if (baud) s.baudRate = baud;
  if (dataBits) s.dataBits = dataBits;
  if (!parity.empty()) {
    // The index in this list is the stored parity number: none 0, odd 1, even 2, mark 3, space 4.
    const char* names[] = {"none", "odd", "even", "mark", "space"};
    for (uint32_t i = 0; i < 5; ++i)
      if (parity == names[i]) s.parity = i;
  }
  // --stopbits 2 is stored as 2 and --stopbits 1 as 0.
  if (stopBits) s.stopBits = stopBits == 2 ? 2 : 0;
  return s;
}

InterruptWatch::InterruptWatch(std::function<void()> onInterrupt) : onInterrupt_(std::move(onInterrupt)) {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigaddset(&interrupt, SIGTERM);
  // Blocking the signals before the signalfd is made leaves them pending for the descriptor
  // instead of running their default action; previous_ keeps the old mask for the destructor.
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous_);
  signals_ = ::signalfd(-1, &interrupt, SFD_NONBLOCK | SFD_CLOEXEC);
  wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  watcher_ = std::thread([this, interrupt] {
    // Without either descriptor the watcher falls back to looking every tick.
    const bool ticking = signals_ < 0 || wake_ < 0;
    while (!done_.load()) {
      pollfd fds[2] = {{wake_, POLLIN, 0}, {signals_, POLLIN, 0}};
      // Before any signal the wait has no timeout. After the first one it is 100 ms, so
      // onInterrupt runs again on every pass.
      const int waited = ::poll(fds, 2, ticking || interrupted_.load() ? 100 : -1);
      if (waited < 0 && errno != EINTR) break;
      // A readable eventfd means the destructor is ending the watcher.
      if (fds[0].revents & POLLIN) break;
      if (signals_ >= 0) {
        signalfd_siginfo info;
        while (::read(signals_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) interrupted_.store(true);
      } else {
        const timespec now{0, 0};
        // Without a signalfd, a zero timeout checks once per tick for a pending signal without
        // waiting.
        if (sigtimedwait(&interrupt, nullptr, &now) > 0) interrupted_.store(true);
      }
      if (interrupted_.load() && onInterrupt_) onInterrupt_();
    }
  });
}

InterruptWatch::~InterruptWatch() {
  // done_ is set before the wake, so the woken loop cannot start another wait.
  done_.store(true);
  if (wake_ >= 0) {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
  }
  // The thread is joined before the descriptors are closed, so it never polls a closed descriptor.
  watcher_.join();
  if (signals_ >= 0) ::close(signals_);
  if (wake_ >= 0) ::close(wake_);
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

CLI::Option* AddTargetOption(CLI::App* sub, std::string& target, const std::string& what, const char* fallback) {
  std::string help = what + ": tool, the programmer itself, or chip, the chip in it";
  help += fallback ? std::string(" (default: ") + fallback + ")" : std::string(" (required)");
  if (fallback) target = fallback;
  CLI::Option* option = sub->add_option("--target", target, help)->check(CLI::IsMember({"tool", "chip"}))->type_name("tool|chip");
  if (!fallback) option->required();
  return option;
}

TargetKind ParseTarget(const std::string& text) { return TargetKindOf(text); }

int Device::Open(const PortOptions& options) {
  const PortSettings settings = options.Resolve();
  if (settings.portName.empty()) {
    session.Error("no port given (--port) and none saved in " + SettingsFilePath());
    return kExitUsage;
  }
  if (!OpenPort(link, settings)) {
    const int error = link.port.LastError();
    session.Error(PortOpenFailureText(session.ctx, settings.portName, error) + StrFormat(" (%d)", error));
    return kExitDevice;
  }
  return kExitOk;
}

int Device::Run(OperationRequest request) {
  // Sets both cancel flags. The watcher calls this again on every tick after a signal.
  InterruptWatch watch([this] {
    link.userCancel.store(1);
    link.cancel.store(1);
  });
  return RunOperationBlocking(link, std::move(request));
}

}  // namespace korvane
