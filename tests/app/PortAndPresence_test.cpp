// The serial port in the application: opened with the stored settings at
// start, the settings dialog, the programmer unplugged and plugged in again,
// and the emulator of a demonstration run.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include <QComboBox>

#include "DeviceFixture.h"
#include "app/AppMessages.h"
#include "app/AppSettings.h"
#include "app/MainDeviceCommands.h"
#include "app/SimulatorProcess.h"
#include "core/text/TextFormat.h"
#include "link/DevicePresence.h"
#include "link/IniFile.h"
#include "link/PortSetup.h"
#include "link/TtyEventSource.h"

namespace korvane {
namespace {

using test::DeviceFixture;

class PortTest : public DeviceFixture {
 protected:
  static QComboBox* Combo(CDuiDialog& d, const char* name) {
    return qobject_cast<QComboBox*>(d.FindControl(name)->Widget());
  }
  static std::string Status(CDuiDialog& main) { return main.FindControl("txtStatusbar")->GetText(); }
  static uint32_t StatusColour(CDuiDialog& main) { return main.FindControl("txtStatusbar")->TextColor(); }
  void Send(CDuiHandlerMain& main, uint32_t event) { main.MainDialog()->SendMessage(WM_DEVICECHANGE, event, 0); }

  // Colours are ARGB with full alpha. Dark blue marks a port opened at start, plain blue a port
  // reopened after a replug, and red a failure, as the checks below expect.
  static constexpr uint32_t kArgbBlue = 0xFF0000FF, kArgbDarkBlue = 0xFF0000C8, kArgbRed = 0xFFFF0000;
};

TEST_F(PortTest, TheStoredPortOpensAtTheStart) {
  struct Case {
    const char* port;  // "sim" for the emulator's
    const char* key;
    uint32_t colour;
    bool open;
  };
  // There are three outcomes. The emulator's link opens, an empty name asks for a port to be
  // chosen, and a path with no device behind it reports the port as disconnected.
  const Case cases[] = {{"sim", "Dev-Connected", kArgbDarkBlue, true},
                        {"", "SELECT_PORT_NOTREADY", kArgbRed, false},
                        {"/dev/korvane-no-such-port", "Dev-Disconnect", kArgbRed, false}};
  // The emulator is started once and serves every case, because each case starts the application
  // afresh with its own stored port.
  ASSERT_TRUE(sim->Start());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The emulator's link path is known only after Start, so the "sim" marker is swapped for it
    // here rather than in the table.
    const std::string port = std::string(c.port) == "sim" ? sim->Link() : c.port;
    StoreSetting("Port", port);
    passes = 0;
    Run({[&](CDuiHandlerMain& main, CDuiDialog& d) {
          const std::string text = Text(c.key);
          // Only some status texts carry a %s for the port name. For example, SELECT_PORT_NOTREADY
          // with the empty port is compared as it stands, while Dev-Connected gets the emulator's
          // link filled in.
          EXPECT_EQ(Status(d), text.find("%s") != std::string::npos ? FormatText(text, port) : text);
          EXPECT_EQ(StatusColour(d), c.colour);
          EXPECT_EQ(main.Context().link.PortOpen(), c.open);
        }},
        DeviceOptions());
  }
}

// The dialog must offer a stored port even when no such device exists now, and it must show each
// stored line setting, including a baud rate the skin's list lacks.
TEST_F(PortTest, TheDialogOffersAnAbsentStoredPortAndShowsTheStoredValues) {
  StoreSetting("Port", "/dev/korvane-unplugged");
  // The stored parity 2 is expected to show as the even-parity entry.
  StoreSetting("Parity", "2");
  StoreSetting("Stopbit", "2");
  StoreSetting("Databit", "7");
  StoreSetting("Baudrate", "250000");
  play["dlg_select_com"] = [&](CDuiDialog& d) {
    QComboBox* serial = Combo(d, "SerialComb");
    EXPECT_TRUE(serial->isEditable()) << "any device path may be typed";
    EXPECT_GE(serial->count(), 1);
    // The absent stored port is appended as the last entry and selected, so confirming the dialog
    // would keep it.
    EXPECT_EQ(serial->itemText(serial->count() - 1).toStdString(), "/dev/korvane-unplugged");
    EXPECT_EQ(serial->currentIndex(), serial->count() - 1);
    EXPECT_EQ(Combo(d, "ParityComb")->currentText().toStdString(), Text("UI_PARITY_EVEN"));
    EXPECT_EQ(Combo(d, "StopBitComb")->currentText().toStdString(), "2");
    EXPECT_EQ(Combo(d, "DatabitComb")->currentText().toStdString(), "7");
    EXPECT_EQ(Combo(d, "BaudrateComb")->currentText().toStdString(), "250000") << "a value the skin lacks is kept";
    // Cancelling stores nothing, which the check on the stored port after the run confirms.
    return Cancel(d);
  };
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) { main.MainDialog()->SendMessage(UM_PORT_SETTINGS, 0, 0); }},
      DeviceOptions());
  EXPECT_EQ(opened, std::vector<std::string>{"dlg_select_com"});
  EXPECT_EQ(StoredSetting("Port"), "/dev/korvane-unplugged");
}

TEST_F(PortTest, APortThatCannotBeOpenedKeepsTheDialogTheLinkAndTheProfile) {
  ASSERT_TRUE(sim->Start());
  StoreSetting("Port", sim->Link());
  StoreSetting("Baudrate", "115200");
  // The path lies inside the test's log directory and is never created, so opening it must fail
  // with PORT_NOT_FOUND.
  const std::string bad = logDir.filePath("no-such-tty").toStdString();
  const std::string other = logDir.filePath("other").toStdString();
  std::error_code ec;
  // A symlink gives the emulator's link a second name, so switching to it is a real change of port
  // that still reaches a live device. The error_code overload reports failure instead of throwing.
  std::filesystem::create_symlink(sim->Link(), other, ec);
  ASSERT_FALSE(ec);
  Run({[&](CDuiHandlerMain& main, CDuiDialog& mainDialog) {
        LinkContext& link = main.Context().link;
        ASSERT_TRUE(link.PortOpen());
        // The hook is installed inside the run because it needs the link of the running
        // application.
        play["dlg_select_com"] = [&](CDuiDialog& d) {
          Combo(d, "SerialComb")->setEditText(QString::fromStdString(bad));
          Combo(d, "ParityComb")->setCurrentIndex(1);
          // ClickOk returns 0 while the dialog stays open after a failed attempt.
          EXPECT_EQ(ClickOk(d), 0) << "the dialog stays open";
          // The box says why.
          EXPECT_EQ(boxes.back().text,
                    FormatText(Text("OpenComPortError"), std::vector<std::string>{bad, Text("PORT_NOT_FOUND")}));
          // /dev/null exists but is no serial device, so the error text names PORT_NOT_SERIAL
          // rather than PORT_NOT_FOUND.
          Combo(d, "SerialComb")->setEditText("/dev/null");
          EXPECT_EQ(ClickOk(d), 0);
          EXPECT_EQ(boxes.back().text,
                    FormatText(Text("OpenComPortError"), std::vector<std::string>{"/dev/null", Text("PORT_NOT_SERIAL")}));
          // After two failures nothing has been stored. Parity is still unset, and the port opened
          // at start stays open with its old name.
          Combo(d, "SerialComb")->setEditText(QString::fromStdString(bad));
          EXPECT_EQ(StoredSetting("Port"), sim->Link());
          EXPECT_EQ(StoredSetting("Parity"), "");
          EXPECT_TRUE(link.PortOpen()) << "the port in use stays in use";
          EXPECT_EQ(link.settings.portName, sim->Link());
          // Another name of the programmer opens.
          Combo(d, "SerialComb")->setEditText(QString::fromStdString(other));
          // Parity goes back to entry 0 before the successful OK, which is why "0" is stored at
          // the end.
          Combo(d, "ParityComb")->setCurrentIndex(0);
          return ClickOk(d);
        };
        main.MainDialog()->SendMessage(UM_PORT_SETTINGS, 0, 0);
        // The reopened port is reported in dark blue under its new name.
        EXPECT_EQ(Status(mainDialog), FormatText(Text("Dev-Connected"), other));
        EXPECT_EQ(StatusColour(mainDialog), kArgbDarkBlue);
        EXPECT_EQ(link.settings.portName, other);
        // The baud rate is not touched in the dialog, so the stored 115200 carries over to the new
        // port.
        EXPECT_EQ(link.settings.baudRate, 115200u);
      }},
      DeviceOptions());
  // Each of the two failed attempts showed one box, and the successful one showed none.
  EXPECT_EQ(boxes.size(), 2u);
  EXPECT_EQ(StoredSetting("Port"), other);
  EXPECT_EQ(StoredSetting("Parity"), "0");
  EXPECT_EQ(StoredSetting("Baudrate"), "115200");
}

TEST_F(PortTest, TheCommandLineReadsThePortTheApplicationStored) {
  AppSettings settings;
  settings.WriteString("Port", "/dev/ttyUSB7");
  settings.WriteString("Baudrate", "115200");
  // Only the file names are compared, because the directory the settings live in may differ
  // between the two lookups.
  EXPECT_EQ(std::filesystem::path(settings.FileName()).filename(), std::filesystem::path(SettingsFilePath()).filename());
  IniFile ini;
  ASSERT_TRUE(ini.Load(settings.FileName()));
  // This reads back through IniFile, the path a command-line run takes, so both sides must agree
  // on the file and its keys.
  const PortSettingsText text = LoadPortSettings(ini);
  EXPECT_EQ(text.port, "/dev/ttyUSB7");
  EXPECT_EQ(text.baudrate, "115200");
}

TEST_F(PortTest, UnpluggingWhileIdleClosesThePortAndPluggingInReopensIt) {
  RunWithSim([&](CDuiHandlerMain& main, CDuiDialog& d) {
    LinkContext& link = main.Context().link;
    const std::string port = sim->Link();
    ASSERT_TRUE(link.PortOpen());
    // Another device comes and goes: nothing changes.
    Send(main, kDeviceRemoveComplete);
    Send(main, kDeviceArrival);
    Send(main, 0x0007);
    EXPECT_TRUE(link.PortOpen());
    EXPECT_TRUE(LogLines(main).empty());

    // Stopping the emulator makes the next removal event find the programmer gone, so the port
    // closes and the offline line is logged in red.
    sim->Stop();
    Send(main, kDeviceRemoveComplete);
    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(LogLines(main).back(), Text("DEV_OFFLINE_EVENT"));
    EXPECT_EQ(LineColour(main, Text("DEV_OFFLINE_EVENT")), kRed);
    EXPECT_EQ(Status(d), FormatText(Text("Dev-Disconnect"), port));
    EXPECT_EQ(StatusColour(d), kArgbRed);

    // An arrival is acted on only if the programmer is back, so this one changes nothing.
    Send(main, kDeviceArrival);  // something else arrived; the programmer is still away
    EXPECT_FALSE(link.PortOpen());
    ASSERT_TRUE(sim->Start());
    Send(main, kDeviceArrival);
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(LogLines(main).back(), Text("DEV_ONLINE_EVENT"));
    EXPECT_EQ(LineColour(main, Text("DEV_ONLINE_EVENT")), kBlue);
    EXPECT_EQ(Status(d), FormatText(Text("Dev-Connected"), port));
    EXPECT_EQ(StatusColour(d), kArgbBlue);
    // And it answers again: the burn options are read and offered.
    play["dlg_burn_option"] = [](CDuiDialog& dialog) { return Cancel(dialog); };
    // Reading the burn options needs a device that answers, so the dialog opening shows the
    // reopened port works.
    Click(main, "burnoption");
    EXPECT_EQ(opened, std::vector<std::string>{"dlg_burn_option"});
  });
}

TEST_F(PortTest, UnpluggingDuringATransferEndsItWithAnErrorAndClosesThePortAfterwards) {
  RunWithSim(
      [&](CDuiHandlerMain& main, CDuiDialog&) {
        ASSERT_TRUE(LoadChip(main));
        LinkContext& link = main.Context().link;
        bool openWhileRunning = false;
        // The download-type dialog is answered with all three areas, which starts a transfer long
        // enough to interrupt.
        play["dlg_select_download_type"] = Choose({"Tool", "ConfArea", "CodeArea"});
        play["dlg_process"] = [&](CDuiDialog& d) {
          CDuiControl* progress = d.FindControl("ProgressCtrl");
          // The hook waits up to 20000 ms for a quarter of the progress, so the removal lands
          // mid-transfer.
          EXPECT_TRUE(test::PumpUntil([&] { return progress->GetProgress() >= 25; }, 20000));
          // Without the window thread the worker soon waits at its next
          // progress step, still holding the port, when the removal arrives.
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          sim->Stop();
          Send(main, kDeviceRemoveComplete);
          // Right after the removal is handled the port is still open, because the worker holds
          // it. It closes only once the transfer has ended.
          openWhileRunning = link.port.IsOpen();
          EXPECT_TRUE(test::PumpUntil([&] { return d.Finished(); }, 5000));
          return d.Result();
        };
        Click(main, "config");
        EXPECT_TRUE(openWhileRunning) << "never closed under the worker";
        EXPECT_FALSE(link.PortOpen());
        EXPECT_NE(link.result.load(), 0);
        const auto lines = LogLines(main);
        ASSERT_GE(lines.size(), 2u);
        // rfind with position 0 tests for a prefix. The last log line must begin with the failed
        // tool-code request and be shown in red.
        EXPECT_EQ(lines.back().rfind(Text("COMMAND_WRITE_TOOL_CODE_REQ"), 0), 0u) << lines.back();
        EXPECT_EQ(LineColour(main, lines.back()), kRed);
        EXPECT_TRUE(HasLine(main, Text("DEV_OFFLINE_EVENT")));
      },
      {"--baud", "19200"});
}

TEST_F(PortTest, TheWatcherNoticesTheProgrammerLeaving) {
  const std::filesystem::path devices = logDir.filePath("devices").toStdString();
  // A fake device tree stands in for the system's. Removing the ttyUSB9 entry is what the watcher
  // takes as the programmer leaving.
  std::filesystem::create_directories(devices / "ttyUSB9");
  std::ofstream((devices / "ttyUSB9" / "device").string()) << "";
  AppOptions options = DeviceOptions();
  options.deviceWatchDir = devices.string();
  ASSERT_TRUE(sim->Start());
  StoreSetting("Port", sim->Link());
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
        LinkContext& link = main.Context().link;
        ASSERT_TRUE(link.PortOpen());
        sim->Stop();
        std::filesystem::remove_all(devices / "ttyUSB9");
        // No device-change message is sent here, so only the watcher can close the port within the
        // 3000 ms allowed.
        EXPECT_TRUE(test::PumpUntil([&] { return !link.PortOpen(); }, 3000));
        EXPECT_TRUE(HasLine(main, Text("DEV_OFFLINE_EVENT")));
      }},
      options);
}

// Without udev the poll takes over, silently but for one line in the log file.
TEST_F(PortTest, WithoutUdevThePollTakesOverAndTheLogFileSaysSoOnce) {
  const std::filesystem::path devices = logDir.filePath("devices").toStdString();
  std::filesystem::create_directories(devices / "ttyUSB9");
  std::ofstream((devices / "ttyUSB9" / "device").string()) << "";
  AppOptions options = DeviceOptions();
  options.deviceWatchDir = devices.string();
  // A factory that returns no event source forces the fallback to polling the watched directory.
  options.ttyEventSource = [] { return std::unique_ptr<ITtyEventSource>(); };
  ASSERT_TRUE(sim->Start());
  StoreSetting("Port", sim->Link());
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
        LinkContext& link = main.Context().link;
        ASSERT_TRUE(link.PortOpen());
        EXPECT_FALSE(main.Device()->WatchesDeviceEvents());
        // The fallback shows no message box. Its only trace is the log line counted below.
        EXPECT_TRUE(boxes.empty());
        sim->Stop();
        std::filesystem::remove_all(devices / "ttyUSB9");
        EXPECT_TRUE(test::PumpUntil([&] { return !link.PortOpen(); }, 3000));
      }},
      options);
  std::ifstream log(logDir.filePath("korvane.log").toStdString());
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  size_t lines = 0;
  // Each occurrence of "by polling" in the log file is counted, searching on from one past the
  // last match. Exactly one is expected.
  for (size_t at = text.find("by polling"); at != std::string::npos; at = text.find("by polling", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << text;
}

// udev's announcements (here a stand-in reading them from a pipe) reach the
// window at once: no poll runs, a removal closes the port and a replug under
// the same name reopens it.
TEST_F(PortTest, UdevEventsCloseAndReopenThePortAtOnce) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int writeEnd = pipeFds[1];
  AppOptions options = DeviceOptions();
  // With no watch directory there is nothing to poll, so only the announcements from the pipe can
  // move the port.
  options.deviceWatchDir.clear();
  bool sourceMade = false;
  options.ttyEventSource = [&] {
    sourceMade = true;
    // The event source reads announcements line by line from the pipe's read end, while the test
    // writes to the other end.
    return std::make_unique<LineTtyEventSource>(pipeFds[0]);
  };
  auto announce = [&](const std::string& line) {
    ASSERT_EQ(::write(writeEnd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };
  ASSERT_TRUE(sim->Start());
  StoreSetting("Port", sim->Link());
  Run({[&](CDuiHandlerMain& main, CDuiDialog&) {
        LinkContext& link = main.Context().link;
        ASSERT_TRUE(link.PortOpen());
        EXPECT_TRUE(main.Device()->WatchesDeviceEvents());
        sim->Stop();
        // A change event is neither arrival nor removal, so it must leave the port as it is. The
        // pump lets it be read before the next line.
        announce("change /dev/ttyUSB3\n");  // neither arrival nor removal
        test::Pump();
        announce("remove /dev/ttyUSB3\n");
        EXPECT_TRUE(test::PumpUntil([&] { return !link.PortOpen(); }, 2000));
        EXPECT_TRUE(HasLine(main, Text("DEV_OFFLINE_EVENT")));
        ASSERT_TRUE(sim->Start());
        // An announcement split over two writes must be joined into one line before it is acted
        // on.
        announce("add /dev/tty");  // a line in two pieces
        test::Pump();
        announce("USB3\n");
        EXPECT_TRUE(test::PumpUntil([&] { return link.PortOpen(); }, 2000));
        EXPECT_TRUE(HasLine(main, Text("DEV_ONLINE_EVENT")));
      }},
      options);
  // This confirms that the application built its event source from the supplied factory.
  EXPECT_TRUE(sourceMade);
  ::close(writeEnd);
}

TEST(SimulatorProcess, RunsTheEmulatorOnAPortOfItsOwnAndTidiesUp) {
  SimulatorProcess simulator;
  std::string error;
  // The emulator is started with a chip type. Any failure text lands in error and is printed with
  // the assertion.
  ASSERT_TRUE(simulator.Start(std::string(KORVANE_BIN_DIR) + "/korvane-sim", {"--chip-type", "0x3102"}, &error))
      << error;
  const std::string port = simulator.Port();
  // The emulator's port is a symlink in a directory of its own, which Stop is expected to remove.
  EXPECT_TRUE(std::filesystem::is_symlink(port));
  const std::filesystem::path dir = std::filesystem::path(port).parent_path();
  CoreContext core;
  LinkContext link(core);
  EXPECT_TRUE(OpenPort(link, PortSettings{port}));
  link.port.Close();
  simulator.Stop();
  EXPECT_FALSE(std::filesystem::exists(dir));
  // A start that fails names the missing executable in its error text.
  EXPECT_FALSE(simulator.Start("/no/such/korvane-sim", {}, &error));
  EXPECT_NE(error.find("/no/such/korvane-sim"), std::string::npos) << error;
}

}  // namespace
}  // namespace korvane
