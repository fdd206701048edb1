/*
 * Tests the settings layer and serial port discovery: how an INI file parses, quotes and
 * round-trips values, how loading, changing and saving port settings keeps other entries, where
 * the settings file lives, how port texts become numbers, the natural sort order of port names,
 * and how a port's by-id link and adapter summary are found. The tests that touch the file system
 * work in a fresh temporary folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <cerrno>
#include <grp.h>
#include <sys/stat.h>

#include "link/IniFile.h"
#include "link/PortSetup.h"
#include "link/SerialPortInfo.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Spaces around "=" and a trailing "\r" are dropped, a quoted value keeps its commas and
// semicolons, and a backslash escapes a quote. "@@" reads as a single "@" and a line starting with
// ";" is skipped. A key that is absent gives the default and is not reported by Has.
TEST(IniFile, ReadsWhatTheDesktopSettingsWrite) {
  IniFile ini;
  ASSERT_TRUE(ini.Parse(
      "[General]\nlanguage=2052\n\n[Port]\nValue=/dev/ttyUSB0\n\n[Baudrate]\nValue = 115200 \r\n"
      "[Odd]\nValue=\"a, b; c\"\nQuote=\"say \\\"hi\\\"\"\nAt=@@home\n; a comment\n"));
  EXPECT_EQ(ini.Get("Port", "Value", ""), "/dev/ttyUSB0");
  EXPECT_EQ(ini.Get("Baudrate", "Value", ""), "115200");
  EXPECT_EQ(ini.Get("Odd", "Value", ""), "a, b; c");
  EXPECT_EQ(ini.Get("Odd", "Quote", ""), "say \"hi\"");
  EXPECT_EQ(ini.Get("Odd", "At", ""), "@home");
  EXPECT_EQ(ini.Get("General", "language", ""), "2052");
  EXPECT_EQ(ini.Get("Parity", "Value", "0"), "0");
  EXPECT_FALSE(ini.Has("Parity", "Value"));
}

// Each value, including the empty one and ones with edge spaces or characters that need quoting,
// must come back unchanged after Serialise and Parse. The "?" default tells a lost key from an
// empty value.
TEST(IniFile, WritesValuesBackSoTheyReadTheSame) {
  IniFile ini;
  const std::string values[] = {"", "plain", " padded ", "a,b", "x=y", "semi;colon", "back\\slash", "@at", "q\"uote"};
  int i = 0;
  for (const std::string& v : values) ini.Set("S", "k" + std::to_string(i++), v);
  IniFile again;
  ASSERT_TRUE(again.Parse(ini.Serialise()));
  i = 0;
  for (const std::string& v : values) EXPECT_EQ(again.Get("S", "k" + std::to_string(i++), "?"), v) << v;
}

TEST(IniFile, SavingKeepsWhatOthersStored) {
  const test::TempDir temp;
  const fs::path dir = temp.Path();
  const std::string path = (dir / "Korvane" / "Korvane.conf").string();
  IniFile missing;
  // Loading a path whose folder and file do not exist still succeeds and gives an empty file.
  EXPECT_TRUE(missing.Load(path)) << "no file yet is an empty settings file";

  {
    fs::create_directories(dir / "Korvane");
    // This file stands for one written by another program: it holds a General entry that the port
    // code never touches.
    std::ofstream(path) << "[General]\nbackground=3\n[Port]\nValue=old\n";
  }
  IniFile ini;
  ASSERT_TRUE(ini.Load(path));
  PortSettingsText text = LoadPortSettings(ini);
  EXPECT_EQ(text.port, "old");
  // The file has no Baudrate section, so LoadPortSettings falls back to 57600.
  EXPECT_EQ(text.baudrate, "57600");
  text.port = "/dev/ttyACM0";
  text.parity = "2";
  StorePortSettings(ini, text);
  ASSERT_TRUE(ini.Save(path));

  IniFile back;
  ASSERT_TRUE(back.Load(path));
  // Save writes back the section the port code never read.
  EXPECT_EQ(back.Get("General", "background", ""), "3");
  EXPECT_EQ(LoadPortSettings(back).port, "/dev/ttyACM0");
  EXPECT_EQ(back.Get("Parity", "Value", ""), "2");
  // The stop bit was never set or present in the file, yet it is stored as "0", so
  // StorePortSettings writes every field.
  EXPECT_EQ(back.Get("Stopbit", "Value", ""), "0");
}

TEST(IniFile, TheSettingsFileFollowsTheConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The value is copied before setenv, which may reuse the storage that getenv's pointer refers
  // to.
  const std::string keep = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/Korvane/Korvane.ini");
  ::unsetenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(SettingsFilePath(), std::string(home) + "/.config/Korvane/Korvane.ini");
  }
  if (saved) ::setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
}

TEST(PortSettings, TextsBecomeNumbersTheWayDescriptionsDo) {
  PortSettingsText text;
  text.port = "ttyUSB1";
  // A "0x" prefix is read as hexadecimal, and 0x1C200 is 115200. The empty data bit text gives 0.
  text.baudrate = "0x1C200";
  text.databit = "";
  text.parity = "2";
  text.stopbit = "2";
  const PortSettings s = ParsePortSettings(text);
  EXPECT_EQ(s.portName, "ttyUSB1");
  EXPECT_EQ(s.baudRate, 115200u);
  EXPECT_EQ(s.dataBits, 0u);
  EXPECT_EQ(s.parity, 2u);
  EXPECT_EQ(s.stopBits, 2u);
}

TEST(PortSettings, PortsAreListedInNaturalOrder) {
  // Digit runs compare by value, so 2 sorts before 10. Other characters compare one by one, so "A"
  // comes before "S". A shorter prefix comes first, and equal names are not less, as is_sorted
  // needs of a strict ordering.
  EXPECT_TRUE(NaturalLess("ttyS2", "ttyS10"));
  EXPECT_FALSE(NaturalLess("ttyS10", "ttyS2"));
  EXPECT_TRUE(NaturalLess("ttyACM0", "ttyS0"));
  EXPECT_TRUE(NaturalLess("ttyUSB", "ttyUSB0"));
  EXPECT_FALSE(NaturalLess("ttyUSB1", "ttyUSB1"));
  const auto ports = ListComPorts();
  EXPECT_TRUE(std::is_sorted(ports.begin(), ports.end(), NaturalLess));
  for (const std::string& p : ports) EXPECT_EQ(p.rfind("/dev/", 0), 0u);
}

// The stable name is the by-id link that leads to the port, however the port
// was named; a port nothing links to has none.
TEST(SerialPortInfo, TheStableNameIsTheLinkThatLeadsToThePort) {
  test::TempDir dir;
  const std::string device = dir.File("ttyUSB7", "");
  const std::string other = dir.File("ttyUSB8", "");
  const fs::path byId = dir / "by-id";
  fs::create_directories(byId);
  fs::create_symlink(other, byId / "usb-Orvik_Bench_Programmer_B2-if00-port0");
  fs::create_symlink(device, byId / "usb-Orvik_Bench_Programmer_A1-if00-port0");
  // An extra link to the device, so the port can also be named by an alias rather than its own
  // path.
  fs::create_symlink(device, dir / "programmer");
  for (const std::string& name : {device, dir / "programmer"}) {
    const SerialPortInfo info = DescribeSerialPort(name, byId.string());
    EXPECT_EQ(info.path, name);
    // Both names lead to the A1 link. The B2 link points at another file and is not chosen.
    EXPECT_EQ(info.stablePath, (byId / "usb-Orvik_Bench_Programmer_A1-if00-port0").string());
  }
  // No link leads here, the path does not exist, and the by-id folder is missing: each of these
  // gives no stable name.
  EXPECT_EQ(DescribeSerialPort(dir.File("ttyUSB9", ""), byId.string()).stablePath, "");
  EXPECT_EQ(DescribeSerialPort(dir / "gone", byId.string()).stablePath, "");
  EXPECT_EQ(DescribeSerialPort(device, dir / "no-by-id").stablePath, "");
}

TEST(SerialPortInfo, TheSummaryShowsWhatIsKnown) {
  struct Case {
    SerialPortInfo info;
    const char* summary;
  };
  const Case cases[] = {
      {{"/dev/ttyUSB0", "Orvik", "Bench Programmer", "A1", ""}, "Orvik Bench Programmer, serial A1"},
      {{"/dev/ttyUSB0", "", "Bench Programmer", "", ""}, "Bench Programmer"},
      {{"/dev/ttyUSB0", "Orvik", "", "", ""}, "Orvik"},
      {{"/dev/ttyUSB0", "", "", "A1", ""}, "serial A1"},
      {{"/dev/pts/3", "", "", "", ""}, ""},
  };
  // The three middle fields are joined by a space, and the serial follows as ", serial A1", or as
  // "serial A1" alone. When none is known, the summary is empty.
  for (const Case& c : cases) EXPECT_EQ(AdapterSummary(c.info), c.summary);
}

}  // namespace
}  // namespace korvane
