/*
 * Tests how the link handles device arrival and removal. The fixture opens the port through a
 * symlink to a pseudo-terminal. Hanging that terminal up makes the device look gone, and pointing
 * the symlink at a new one brings a device back under the same name. A removal closes the port
 * only when it no longer answers. While a worker runs, the close waits as closePending until
 * WaitWorker, which also reopens the port if an arrival came in the meantime. Further tests cover
 * the device information lines, operation codes, the directory watcher and the mapping of event
 * action names.
 */
#include "link/DevicePresence.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "LinkFixture.h"
#include "PseudoTerminal.h"
#include "support/TempDir.h"
#include "link/DeviceInfoLines.h"
#include "link/DeviceWatcher.h"
#include "link/TtyEventSource.h"
#include "link/OperationKind.h"
#include "link/OperationRunner.h"
#include "link/PortSetup.h"

namespace korvane {
namespace {

using test::PseudoTerminal;
using test::RecordingView;

// The port is reached through a symlink, the way a udev rule or the emulator
// names it, so that a new device can take the old name.
struct DevicePresenceTest : ::testing::Test {
  CoreContext core;
  LinkContext link{core};
  RecordingView view;
  std::unique_ptr<PseudoTerminal> pty = std::make_unique<PseudoTerminal>();
  test::TempDir temp;
  std::string name = temp / "programmer";

  // Opens the port through the symlink before each test. An epiloguePauseMs of 0 lets operations
  // end at once unless a test raises it.
  DevicePresenceTest() {
    test::SetTestLayout(core);
    link.view = &view;
    link.epiloguePauseMs = 0;
    Point();
    PortSettings settings;
    settings.portName = name;
    EXPECT_TRUE(OpenPort(link, settings));
  }
  ~DevicePresenceTest() override { ::unlink(name.c_str()); }

  // Removes any old link first, because symlink fails when the name exists. Create a new
  // PseudoTerminal before calling this to move the name to another device.
  void Point() {
    ::unlink(name.c_str());
    ASSERT_EQ(::symlink(pty->slave.c_str(), name.c_str()), 0);
  }
};

TEST_F(DevicePresenceTest, UnplugAndPlugBack) {
  // The pty still answers, so the removal is taken as another device's, and the port stays open
  // with no log line.
  OnDeviceChange(link, kDeviceRemoveComplete);
  EXPECT_TRUE(link.port.IsOpen()) << "another device left; ours still answers";
  EXPECT_TRUE(view.log.empty());

  // After the hang-up the port no longer answers, so the removal closes it and reports once, in
  // the stamped log and in the status.
  pty->HangUp();
  OnDeviceChange(link, kDeviceRemoveComplete);
  EXPECT_FALSE(link.port.IsOpen());
  ASSERT_EQ(view.log.size(), 1u);
  EXPECT_EQ(view.log[0].text, "Device offline");
  EXPECT_EQ(view.log[0].colour, kColourFailure);
  EXPECT_TRUE(view.log[0].stamped);
  ASSERT_EQ(view.status.size(), 1u);
  EXPECT_EQ(view.status[0].text, "Disconnected " + name);
  EXPECT_EQ(view.status[0].colour, kColourFailure);

  OnDeviceChange(link, kDeviceArrival);  // nothing there yet
  EXPECT_FALSE(link.port.IsOpen());
  EXPECT_EQ(view.log.size(), 1u);

  // A fresh pty with the link repointed to it acts as the device plugged back in. Only the arrival
  // event, not the other code, reopens the port.
  pty = std::make_unique<PseudoTerminal>();
  Point();
  OnDeviceChange(link, 0x0007);  // other events are ignored
  EXPECT_FALSE(link.port.IsOpen());
  OnDeviceChange(link, kDeviceArrival);
  EXPECT_TRUE(link.port.IsOpen());
  EXPECT_EQ(view.log.back().text, "Device online");
  EXPECT_EQ(view.log.back().colour, kColourInfo);
  EXPECT_EQ(view.status.back().text, "Connected " + name);
  EXPECT_EQ(view.status.back().colour, kColourInfo);
}

TEST_F(DevicePresenceTest, ARemovalNeverClosesThePortUnderTheWorker) {
  // The hang-up comes before the worker starts, so its device-information request runs on a dead
  // port and fails.
  pty->HangUp();
  link.epiloguePauseMs = 400;  // the worker is still running when the removal comes
  ASSERT_TRUE(StartWorker(link, DeviceInfoRequest(TargetKind::Tool)));
  // The 100 ms pause lets the worker start well inside its 400 ms epilogue.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(link.WorkerRunning());
  OnDeviceChange(link, kDeviceRemoveComplete);
  EXPECT_TRUE(link.port.IsOpen()) << "the close waits for the operation";
  EXPECT_TRUE(link.closePending);
  // WaitWorker carries out the deferred close and then reports the device offline.
  ASSERT_TRUE(WaitWorker(link));
  EXPECT_FALSE(link.port.IsOpen());
  EXPECT_NE(link.result, 0) << "the operation on the lost port failed";
  EXPECT_EQ(view.log.back().text, "Device offline");
}

// Unplugged and plugged back while an operation runs: the close waits for
// the worker, and the arrival seen meanwhile reopens the port after it when
// the device is there again.
TEST_F(DevicePresenceTest, APlugBackDuringTheOperationReopensAfterTheDeferredClose) {
  // The pass with the device back runs first and leaves the port open on the new pty. The reopen
  // below runs only if an earlier pass ended with the port closed.
  for (const bool back : {true, false}) {
    SCOPED_TRACE(back ? "device back" : "device still away");
    if (!link.port.IsOpen()) {
      Point();
      ASSERT_TRUE(link.port.Reopen(link.settings));
    }
    view.log.clear();
    pty->HangUp();
    link.epiloguePauseMs = 400;
    ASSERT_TRUE(StartWorker(link, DeviceInfoRequest(TargetKind::Tool)));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(link.WorkerRunning());
    OnDeviceChange(link, kDeviceRemoveComplete);
    ASSERT_TRUE(link.closePending);
    // A new pty always replaces the hung-up one, but the link is repointed only when the device is
    // back. Otherwise the name no longer exists.
    pty = std::make_unique<PseudoTerminal>();
    if (back) Point();
    else ::unlink(name.c_str());
    OnDeviceChange(link, kDeviceArrival);
    EXPECT_TRUE(link.closePending) << "the close still waits for the worker";
    ASSERT_TRUE(WaitWorker(link));
    // The port ends open only when the name leads to the new pty, and in both cases no reopen is
    // left pending.
    EXPECT_EQ(link.port.IsOpen(), back);
    std::vector<std::string> lines;
    for (const auto& line : view.log)
      if (line.text.starts_with("Device ")) lines.push_back(line.text);
    EXPECT_EQ(lines, back ? (std::vector<std::string>{"Device offline", "Device online"})
                          : (std::vector<std::string>{"Device offline"}));
    EXPECT_FALSE(link.reopenPending);
    if (back) {
      // The reopened port is the new device's: what is written reaches it.
      uint32_t written = 0;
      // Writing one byte and reading it at the master within one second shows the descriptor
      // belongs to the new pty, not the hung-up one.
      ASSERT_EQ(link.port.Write(reinterpret_cast<const uint8_t*>("k"), 1, written), 0);
      pollfd p{pty->master, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 1000), 1);
      char c = 0;
      EXPECT_EQ(::read(pty->master, &c, 1), 1);
      EXPECT_EQ(c, 'k');
    }
  }
}

TEST(DeviceInfoLines, FormatsOfTheInformationLines) {
  CoreContext core;
  test::SetTestLayout(core);
  DeviceInfoRecord record;
  record.field[0] = 0x1234;
  record.field[1] = 9;
  record.field[2] = 0xDEADBEEF;
  record.field[3] = 0xC0FFEE;
  record.field[4] = 1;
  record.field[5] = 0x10000;
  record.field[6] = 0x800;
  record.field[7] = 0x180;
  // Each version byte is split into nibbles: 0x12 gives Software 1.2 and 0x34 gives Hardware 3.4.
  const uint8_t version[2] = {0x12, 0x34};
  // The lines do not follow field order. Fields 0 and 1 are the chip and function type; 3, 2 and 4
  // are the conf, code and option checksums; 6, 5 and 7 are the sizes. Sizes show in K to one
  // decimal: 0x800 = 2048 gives 2.0 K, 0x10000 = 65536 gives 64.0 K, and 0x180 = 384 gives 0.375,
  // shown as 0.4 K.
  EXPECT_EQ(DeviceInfoLines(core, version, record),
            (std::vector<std::string>{" Software:1.2", " Hardware:3.4", " Chip type:0x00001234",
                                      " Function type:0x00000009 (Unknown Type)", " Conf checksum:0x00C0FFEE",
                                      " Code checksum:0xDEADBEEF", " Option checksum:0x00000001",
                                      " Conf size:0x00000800 (2.0 K)", " Code size:0x00010000 (64.0 K)",
                                      " Option size:0x00000180 (0.4 K)"}));
  // The mismatch report keeps the type and size lines but drops the versions and checksums.
  EXPECT_EQ(ChipMismatchLines(core, record),
            (std::vector<std::string>{" Chip type:0x00001234", " Function type:0x00000009 (Unknown Type)",
                                      " Conf size:0x00000800 (2.0 K)", " Code size:0x00010000 (64.0 K)",
                                      " Option size:0x00000180 (0.4 K)"}));
  // Ids 0 to 4 each have a name other than the fallback.
  for (uint32_t id = 0; id < 5; ++id) EXPECT_STRNE(DeviceKindName(id), "Unknown Type");
}

TEST(OperationKinds, KeysAndTargets) {
  // Codes 1 to 25 map to their keys in order, and 0 or anything past 25 falls back to
  // COMMAND_UNKNOWN_REQ.
  EXPECT_STREQ(OperationKey(7), "COMMAND_FIREWARE_UPDATE_REQ");
  EXPECT_STREQ(OperationKey(24), "COMMAND_READ_CHIP_INFO_REQ");
  EXPECT_STREQ(OperationKey(0), "COMMAND_UNKNOWN_REQ");
  EXPECT_STREQ(OperationKey(25), "COMMAND_READ_CHIP_CHECK_REQ");
  EXPECT_STREQ(OperationKey(26), "COMMAND_UNKNOWN_REQ");
  std::string chip;
  // Collects every code from 0 to 26 that IsChipOperation accepts, so any change to that set shows
  // up as a different string.
  for (int k = 0; k <= 26; ++k)
    if (IsChipOperation(k)) chip += std::to_string(k) + " ";
  EXPECT_EQ(chip, "4 5 6 9 11 13 15 17 19 24 25 ");
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// Each tty entry with a device subdirectory counts as a device, and tty1 has none, so it is never
// reported. Poll reports only changes since the previous call, so a second Poll with nothing new
// is empty.
TEST(DeviceWatcher, ReportsDevicesThatCameAndWent) {
  namespace fs = std::filesystem;
  const test::TempDir temp;
  const fs::path dir = temp.Path();
  fs::create_directories(dir / "ttyS0" / "device");
  fs::create_directories(dir / "tty1");  // a console, no device behind it
  DeviceWatcher watcher(dir.string());
  EXPECT_TRUE(watcher.Poll().empty());
  fs::create_directories(dir / "ttyUSB0" / "device");
  EXPECT_EQ(watcher.Poll(), (std::vector<uint32_t>{kDeviceArrival}));
  EXPECT_TRUE(watcher.Poll().empty());
  fs::remove_all(dir / "ttyUSB0");
  fs::create_directories(dir / "ttyACM0" / "device");
  // A removal and an arrival seen in one look are reported with the removal first.
  EXPECT_EQ(watcher.Poll(), (std::vector<uint32_t>{kDeviceRemoveComplete, kDeviceArrival}));

  // Unplugged and plugged back between two looks: the name is the same, the
  // device is another. (The old entry is kept aside until the new one exists,
  // so that the new one cannot be given the old one's number.)
  fs::rename(dir / "ttyACM0", dir / "gone");
  fs::create_directories(dir / "ttyACM0" / "device");
  fs::remove_all(dir / "gone");
  // Same name but a different entry still gives a removal and an arrival, so the watcher tells
  // entries apart by more than their name.
  EXPECT_EQ(watcher.Poll(), (std::vector<uint32_t>{kDeviceRemoveComplete, kDeviceArrival}));
  EXPECT_TRUE(watcher.Poll().empty());
  // The same with the old entry gone first: its inode number may come back.
  fs::remove_all(dir / "ttyACM0");
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  fs::create_directories(dir / "ttyACM0" / "device");
  // Even if the inode number is reused, the replacement is still expected to show as both events.
  EXPECT_EQ(watcher.Poll(), (std::vector<uint32_t>{kDeviceRemoveComplete, kDeviceArrival}));
  EXPECT_TRUE(watcher.Poll().empty());
}

TEST(TtyEventSource, OnlyAdditionsAndRemovalsAreDeviceChanges) {
  // Only add and remove map to nonzero codes. Every other action, including an empty one, maps to
  // 0 and is no device change.
  EXPECT_EQ(DeviceChangeForAction("add"), 0x8000u);
  EXPECT_EQ(DeviceChangeForAction("remove"), 0x8004u);
  for (const char* other : {"change", "bind", "unbind", "move", "online", ""}) EXPECT_EQ(DeviceChangeForAction(other), 0u);
}

}  // namespace
}  // namespace korvane
