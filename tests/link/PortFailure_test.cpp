// Why a port could not be opened, said beside the code callers rely on.
#include "link/PortFailure.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "PseudoTerminal.h"
#include "core/model/CoreContext.h"
#include "core/text/LanguageTable.h"
#include "link/CSerial.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

struct PortFailureTest : ::testing::Test {
  CoreContext core;
  test::TempDir dir;
  PortFailureTest() { core.language = LanguageTable::Embedded("en-us"); }

  // What opening name gives: the code, and the text of the failure.
  std::pair<int, std::string> Open(const std::string& name) {
    CSerial port;
    const int error = port.Open(name);
    return {error, error ? PortOpenFailureText(core, name, error) : std::string()};
  }
};

TEST_F(PortFailureTest, WhatIsNoSerialPortOrIsNotThereIsSaidSo) {
  const std::string file = dir.File("plain.txt", "x"), missing = dir / "gone";
  struct Case {
    std::string name;
    int error;
    std::string text;
  };
  const Case cases[] = {
      {"/dev/null", ENOTTY, "Cannot open the serial port /dev/null: it is not a serial port"},
      {file, ENOTTY, "Cannot open the serial port " + file + ": it is not a serial port"},
      {dir.Path(), EISDIR, "Cannot open the serial port " + dir.Path() + ": it is not a serial port"},
      {missing, ENOENT, "Cannot open the serial port " + missing + ": it does not exist"},
      {"korvane-no-such-port", ENOENT, "Cannot open the serial port korvane-no-such-port: it does not exist"},
  };
  for (const Case& c : cases) {
    const auto [error, text] = Open(c.name);
    EXPECT_EQ(error, c.error) << c.name << ": the code stays the system's";
    EXPECT_EQ(text, c.text);
  }
  core.language = LanguageTable::Embedded("zh-cn");
  EXPECT_EQ(Open("/dev/null").second, "无法打开串口 /dev/null：它不是串口");
}

// A refusal for lack of permission names the device's group and the command
// that grants it.
TEST_F(PortFailureTest, APermissionRefusalNamesTheDevicesGroupAndHowToJoinIt) {
  const std::string device = dir.File("ttyUSB7", "");
  struct stat st {};
  ASSERT_EQ(::stat(device.c_str(), &st), 0);
  const struct group* g = ::getgrgid(st.st_gid);
  ASSERT_NE(g, nullptr);
  const std::string groupName = g->gr_name;
  for (int error : {EACCES, EPERM}) {
    EXPECT_TRUE(IsPermissionError(error));
    EXPECT_EQ(PortOpenFailureText(core, device, error),
              "Cannot open the serial port " + device + ": permission denied: it belongs to the group " + groupName +
                  "; join it with \"sudo usermod -aG " + groupName + " $USER\", then log in again");
  }
  EXPECT_FALSE(IsPermissionError(EBUSY));
  // A device that is gone still gets the usual group named.
  EXPECT_NE(PortOpenReason(core, dir / "gone", EACCES).find("sudo usermod -aG dialout $USER"), std::string::npos);
}

// A port another process holds is busy, for root as well, and the holder is
// named: here a child of this test that keeps the port open until told.
TEST_F(PortFailureTest, ABusyPortNamesTheProcessThatHoldsIt) {
  test::PseudoTerminal pty;
  ASSERT_TRUE(pty.Ok());
  int opened[2], release[2];
  ASSERT_EQ(::pipe(opened), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ::close(pty.master);  // the far end stays with the test
    CSerial port;
    const char ok = port.Open(pty.slave) == 0 ? '1' : '0';
    [[maybe_unused]] ssize_t n = ::write(opened[1], &ok, 1);
    char c;
    n = ::read(release[0], &c, 1);
    port.Close();
    ::_exit(0);
  }
  char ok = 0;
  ASSERT_EQ(::read(opened[0], &ok, 1), 1);
  ASSERT_EQ(ok, '1');

  std::string name;
  {
    std::ifstream comm("/proc/self/comm");
    std::getline(comm, name);
  }
  const auto [error, text] = Open(pty.slave);
  EXPECT_EQ(error, EBUSY);
  EXPECT_EQ(text, "Cannot open the serial port " + pty.slave + ": it is in use by " + name + " (process " +
                      std::to_string(holder) + ")");
  core.language = LanguageTable::Embedded("zh-cn");
  EXPECT_EQ(Open(pty.slave).second,
            "无法打开串口 " + pty.slave + "：它正被 " + name + "（进程 " + std::to_string(holder) + "） 占用");

  [[maybe_unused]] const ssize_t n = ::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(holder, &status, 0);
  for (int fd : {opened[0], opened[1], release[0], release[1]}) ::close(fd);
  EXPECT_EQ(Open(pty.slave).first, 0) << "free again once the holder has gone";
  EXPECT_TRUE(PortHolders(core, pty.slave).empty()) << "this process does not count";
}

}  // namespace
}  // namespace korvane
