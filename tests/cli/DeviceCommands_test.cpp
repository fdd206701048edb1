// korvane-cli's device commands against the emulator on a pseudo-terminal.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/Simulator.h"
#include "support/TempDir.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// Result of one run: status is the exit code, or -1 when the run did not end through a normal
// exit.
struct CliRun {
  int status = -1;
  std::string out, err;
};

std::string Slurp(const fs::path& path) { return test::ReadText(path.string()); }

// A temporary directory with an empty settings folder. Each test starts its own emulator, and
// TearDown stops it before the fixture's members are destroyed.
class DeviceCommandsTest : public testing::Test {
 protected:
  test::TempDir temp;
  // Initialised from temp, which must be declared first for this to work.
  fs::path dir = temp.Path();
  std::unique_ptr<test::SimProcess> sim;
  // The shipped KV3102 chip description, passed to the commands as the project.
  std::string project = std::string(KORVANE_BIN_DIR) + "/xml/orvik/chips/KV3102.xml";

  void SetUp() override { fs::create_directories(dir / "config"); }
  void TearDown() override { sim.reset(); }

  // Out of the box the emulator is the sample chip KV3102 that project describes.
  void StartSim(std::vector<std::string> extra = {}) {
    // Replacing sim destroys any earlier emulator. extra passes emulator options such as faults,
    // chip identity or speed.
    sim = std::make_unique<test::SimProcess>();
    ASSERT_TRUE(sim->Start(extra));
  }
  // Returns the option with a leading space, ready to append to a command.
  std::string Port() const { return " --port " + sim->Link(); }

  // Runs korvane-cli with its own settings folder, so no saved port leaks in.
  CliRun Cli(const std::string& args) {
    CliRun r;
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    // XDG_CONFIG_HOME is set only for this child, pointing at the empty config folder. Unlike the
    // other CLI tests, no --base-dir is passed.
    const std::string cmd = "XDG_CONFIG_HOME=" + (dir / "config").string() + " " + KORVANE_BIN_DIR +
                            "/korvane-cli " + args + " >" + out.string() + " 2>" + err.string() + " </dev/null";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
  }
};

TEST_F(DeviceCommandsTest, DownloadVerifyAndTheDeviceRecord) {
  StartSim();
  const CliRun download = Cli("download " + project + Port());
  ASSERT_EQ(download.status, 0) << download.err;
  // "] " ends the time stamp of each log line, so finding it shows the log went to stderr.
  EXPECT_NE(download.err.find("] "), std::string::npos) << "time-stamped log lines on stderr";

  EXPECT_EQ(Cli("verify " + project + Port()).status, 0);
  const std::string otherCode = std::string(KORVANE_BIN_DIR) + "/xml/orvik/chips/KV5210.hex";
  // Another chip's code file must differ from what was downloaded (status 4). With --no-code only
  // the configuration is compared, and that still matches.
  const CliRun mismatch = Cli("verify " + project + Port() + " --code-file " + otherCode);
  EXPECT_EQ(mismatch.status, 4) << mismatch.err;
  EXPECT_EQ(Cli("verify " + project + Port() + " --no-code --code-file " + otherCode).status, 0)
      << "the configuration alone still matches";

  const CliRun info = Cli("device-info --target tool " + project + Port());
  ASSERT_EQ(info.status, 0) << info.err;
  std::istringstream lines(info.out);
  std::string line;
  std::vector<std::string> keys;
  while (std::getline(lines, line)) keys.push_back(line.substr(0, line.find(' ')));
  EXPECT_EQ(keys, (std::vector<std::string>{"conf", "code", "option", "conf-size", "code-size", "option-size"}));
  EXPECT_NE(info.out.find("conf-size 512\n"), std::string::npos) << info.out;
}

TEST_F(DeviceCommandsTest, AreasRoundTripAndWritesAreCappedAtTheAreaSize) {
  StartSim();
  // 600 bytes, more than the 512-byte conf area. Byte i holds i*5 truncated to a char, so a
  // shifted or cut copy would not match.
  std::string bytes(600, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 5);
  std::ofstream((dir / "in.bin").string(), std::ios::binary) << bytes;
  const CliRun write = Cli("write-area " + project + Port() + " --target chip --area conf -i " + (dir / "in.bin").string());
  ASSERT_EQ(write.status, 0) << write.err;
  const CliRun read = Cli("read-area " + project + Port() + " --target chip --area conf -o " + (dir / "out.bin").string());
  ASSERT_EQ(read.status, 0) << read.err;
  // Only the first 512 bytes come back, so the write was capped at the area size.
  EXPECT_EQ(Slurp(dir / "out.bin"), bytes.substr(0, 512));
  // The tool's own memory was not touched.
  ASSERT_EQ(Cli("read-area " + project + Port() + " --target tool --area conf -o " + (dir / "tool.bin").string()).status, 0);
  EXPECT_EQ(Slurp(dir / "tool.bin"), std::string(512, '\xFF'));
  // A target the read cannot replace: the path is named and what is there stays.
  std::filesystem::create_directories(dir / "taken" / "x");
  const CliRun refused = Cli("read-area " + project + Port() + " --target chip --area conf -o " + (dir / "taken").string());
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("cannot write " + (dir / "taken").string()), std::string::npos) << refused.err;
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken" / "x"));
}

// The code area goes out with its option bytes, and those are the project's.
TEST_F(DeviceCommandsTest, WritingTheCodeAreaSendsTheProjectsOptionBytes) {
  StartSim();
  // After the download the chip's option area holds the project's option bytes. That read-back
  // becomes the reference for the tool.
  ASSERT_EQ(Cli("download " + project + Port() + " --target chip").status, 0);
  ASSERT_EQ(Cli("read-area " + project + Port() + " --target chip --area option -o " + (dir / "own.bin").string()).status, 0);
  const std::string own = Slurp(dir / "own.bin");
  ASSERT_EQ(own.substr(0, 4), "\x5A\x3C\xA5\xC3");

  // 1024 bytes of 0x11 go to the tool's code area. Afterwards its option area must equal the
  // reference, so the write sent the project's option bytes with the code.
  std::ofstream((dir / "code.bin").string(), std::ios::binary) << std::string(1024, '\x11');
  const CliRun write = Cli("write-area " + project + Port() + " --target tool --area code -i " + (dir / "code.bin").string());
  ASSERT_EQ(write.status, 0) << write.err;
  ASSERT_EQ(Cli("read-area " + project + Port() + " --target tool --area option -o " + (dir / "tool.bin").string()).status, 0);
  EXPECT_EQ(Slurp(dir / "tool.bin"), own);
  ASSERT_EQ(Cli("read-area " + project + Port() + " --target tool --area code -o " + (dir / "back.bin").string()).status, 0);
  // Only the first 1024 bytes are compared, because the read returns the whole area.
  EXPECT_EQ(Slurp(dir / "back.bin").substr(0, 1024), std::string(1024, '\x11'));
}

TEST_F(DeviceCommandsTest, ReadSavesTheItemsAndBurnConfigEditsTheMask) {
  StartSim();
  ASSERT_EQ(Cli("download " + project + Port() + " --target chip").status, 0);
  const CliRun read = Cli("read " + project + Port() + " --target chip -o " + (dir / "back.xml").string());
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_NE(Slurp(dir / "back.xml").find("<config"), std::string::npos);

  const CliRun shown = Cli("burn-config" + Port());
  ASSERT_EQ(shown.status, 0) << shown.err;
  // With no flag, burn-config only shows the mask and one on/off line per area. After --conf the
  // mask reads 0x02 and only conf is on.
  EXPECT_EQ(shown.out, "mask 0x07\ncode on\nconf on\n");
  EXPECT_EQ(Cli("burn-config --conf" + Port()).status, 0);
  EXPECT_EQ(Cli("burn-config" + Port()).out, "mask 0x02\ncode off\nconf on\n");
}

// The last line of stderr, time stamp and all.
std::string LastLine(const std::string& text) {
  // Trailing newlines are skipped, and the line starts after the previous '\n'. Example:
  // "a\nb\n\n" gives end=2 and start=1, so substr(2, 1) is "b". Text that is empty or holds only
  // newlines gives "".
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return std::string();
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// A comparison that finds differences says so on its last line and exits 4;
// a read that fails outranks it with exit 3 and its error and code.
TEST_F(DeviceCommandsTest, VerifyEndsWithItsVerdict) {
  // The emulator gets a fault option. Below, the first verify fails with status 3 and the repeated
  // command reaches the comparison.
  StartSim({"--fault", "badcheck:10:2"});
  ASSERT_EQ(Cli("download " + project + Port()).status, 0);
  const std::string otherCode = std::string(KORVANE_BIN_DIR) + "/xml/orvik/chips/KV5210.hex";

  // --lang en-us pins the English texts. Each verdict is a stage name, a full-width comma and the
  // outcome.
  const CliRun failed = Cli("--lang en-us verify " + project + Port() + " --code-file " + otherCode);
  EXPECT_EQ(failed.status, 3) << failed.err;
  EXPECT_TRUE(LastLine(failed.err).ends_with("Checksum comparison，Wrong check byte in the programmer's answer (result 1004)"))
      << failed.err;
  // Every line that names the failure carries its number, the area's too.
  {
    std::istringstream lines(failed.err);
    int named = 0;
    // Exactly two stderr lines name the bad check byte, the area's and the final verdict. Each
    // must end with the result number.
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Wrong check byte") == std::string::npos) continue;
      ++named;
      EXPECT_TRUE(line.ends_with("(result 1004)")) << line;
    }
    EXPECT_EQ(named, 2) << failed.err;
  }

  // The identical command now reads successfully and reports the differing areas, code and option,
  // with status 4.
  const CliRun differ = Cli("--lang en-us verify " + project + Port() + " --code-file " + otherCode);
  EXPECT_EQ(differ.status, 4) << differ.err;
  EXPECT_TRUE(LastLine(differ.err).ends_with("Checksum comparison，Checksums differ: code, option")) << differ.err;

  const CliRun same = Cli("--lang en-us verify " + project + Port());
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(LastLine(same.err).ends_with("Checksum comparison，Success")) << same.err;
}

// The chip is compared by the checksums its record holds since its download;
// the programmer's own memory is another matter.
TEST_F(DeviceCommandsTest, VerifyTheChipAgainstItsRecord) {
  // The chip's checksums are recorded at download. Verifying the tool afterwards gives 4 because
  // only the chip was written.
  StartSim();
  ASSERT_EQ(Cli("download " + project + Port() + " --target chip").status, 0);
  const CliRun same = Cli("verify " + project + Port() + " --target chip");
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(LastLine(same.err).ends_with("Chip checksum comparison，Success")) << same.err;
  EXPECT_NE(same.err.find("Chip code checksum:"), std::string::npos) << same.err;
  EXPECT_EQ(Cli("verify " + project + Port()).status, 4) << "the programmer itself holds nothing of it";

  const std::string otherCode = std::string(KORVANE_BIN_DIR) + "/xml/orvik/chips/KV5210.hex";
  // --json puts a result object on stdout with the target and match fields, while the verdict
  // still ends stderr.
  const CliRun differ = Cli("verify --json " + project + Port() + " --target chip --code-file " + otherCode);
  EXPECT_EQ(differ.status, 4) << differ.err;
  EXPECT_TRUE(LastLine(differ.err).ends_with("Chip checksum comparison，Checksums differ: code, option")) << differ.err;
  EXPECT_NE(differ.out.find("\"target\": \"chip\""), std::string::npos) << differ.out;
  EXPECT_NE(differ.out.find("\"match\": false"), std::string::npos) << differ.out;
}

// Another chip in the programmer: every chip command says which was
// expected and which was found, beside the result code.
TEST_F(DeviceCommandsTest, AnotherChipIsNamedBesideTheExpectedOne) {
  // The emulator reports another chip and function type. download, verify and read on the chip
  // must each exit 3 and give both expected and found values as eight hex digits, beside result
  // 1010.
  StartSim({"--chip-type", "0x7777", "--func-type", "2"});
  for (const std::string& command : std::vector<std::string>{"download", "verify", "read -o " + (dir / "x.xml").string()}) {
    const CliRun run = Cli(command + " " + project + Port() + " --target chip");
    EXPECT_EQ(run.status, 3) << command << ": " << run.err;
    EXPECT_TRUE(LastLine(run.err).ends_with(
        "The chip does not match the loaded chip description: expected chip type 0x00003102, found 0x00007777; "
        "expected function type 0x00000000, found 0x00000002 (result 1010)"))
        << command << ": " << run.err;
  }
}

// --target says the same in every command that takes it.
TEST_F(DeviceCommandsTest, TheTargetOptionMeansTheSameEverywhere) {
  // Every command that takes --target must describe it in the same words in its help.
  for (const char* command : {"download", "read", "verify", "diff", "program", "device-info", "read-area", "write-area"}) {
    const CliRun help = Cli(std::string(command) + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find("tool, the programmer itself, or chip, the chip in it"), std::string::npos)
        << command << ":\n" << help.out;
  }
}

TEST_F(DeviceCommandsTest, PortsComeFromTheSavedSettingsWhenNotGiven) {
  StartSim();
  // Nothing is saved in the empty settings folder, so a missing port is a usage error. After
  // Korvane.ini with Port and Baudrate sections is written there, the command finds the port.
  EXPECT_EQ(Cli("device-info --target tool").status, 1) << "no port given and none saved";
  fs::create_directories(dir / "config" / "Korvane");
  std::ofstream((dir / "config" / "Korvane" / "Korvane.ini").string())
      << "[Port]\nValue=" << sim->Link() << "\n[Baudrate]\nValue=57600\n";
  const CliRun info = Cli("device-info --target chip");
  EXPECT_EQ(info.status, 0) << info.err;
}

// A port that cannot be used says why beside the system's code: not a
// serial port, or in use by whom.
TEST_F(DeviceCommandsTest, APortThatCannotBeUsedSaysWhy) {
  // /dev/null opens but is not a serial port. The exact message carries the system's code 25 in
  // parentheses, and the Chinese form keeps the path and code too.
  const CliRun null = Cli("device-info --target tool --port /dev/null");
  EXPECT_EQ(null.status, 3);
  EXPECT_EQ(null.err, "korvane-cli: error: Cannot open the serial port /dev/null: it is not a serial port (25)\n");
  EXPECT_NE(Cli("--lang zh-cn device-info --target tool --port /dev/null").err.find("无法打开串口 /dev/null：它不是串口 (25)"),
            std::string::npos);

  // A download at a slow pace holds the port meanwhile.
  StartSim({"--baud", "1200"});
  const std::string log = (dir / "holder.txt").string();
  // exec replaces the shell with korvane-cli, so the spawned pid is the CLI itself. That is the
  // pid the busy message must name and the one SIGINT reaches.
  const std::string command = "exec env XDG_CONFIG_HOME=" + (dir / "config").string() + " " + KORVANE_BIN_DIR +
                              "/korvane-cli download " + project + Port() + " >/dev/null 2>" + log + " </dev/null";
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t holder = -1;
  ASSERT_EQ(posix_spawn(&holder, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
  // Waits up to 20 seconds, polling every 20 ms, for the holder's first time-stamped log line,
  // which shows it is under way.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Slurp(log).find("] ") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The holder is interrupted and reaped right after this attempt, before anything is checked, so
  // the last run below finds the port free.
  const CliRun busy = Cli("device-info --target tool" + Port());
  ::kill(holder, SIGINT);
  int status = 0;
  ::waitpid(holder, &status, 0);
  EXPECT_EQ(busy.status, 3) << busy.err;
  EXPECT_NE(busy.err.find(": it is in use by korvane-cli (process " + std::to_string(holder) + ")"), std::string::npos)
      << busy.err;
  // 16 is the system's code for the busy port, printed beside the message.
  EXPECT_NE(busy.err.find(" (16)\n"), std::string::npos) << "the code beside: " << busy.err;
  EXPECT_EQ(Cli("device-info --target tool" + Port()).status, 0) << "free once the holder has gone";
}

TEST_F(DeviceCommandsTest, ExitStatusesOfFailures) {
  // The emulator is started with a status fault. The runs before the last fail earlier: a missing
  // port (3), a missing project (2), nothing to download (1), an invalid target (1) and a missing
  // code file (2).
  StartSim({"--fault", "status:4"});
  EXPECT_EQ(Cli("download " + project + " --port " + (dir / "none").string()).status, 3) << "port cannot be opened";
  EXPECT_EQ(Cli("download " + (dir / "missing.xml").string() + Port()).status, 2);
  EXPECT_EQ(Cli("download " + project + Port() + " --no-code --no-conf").status, 1);
  EXPECT_EQ(Cli("download " + project + Port() + " --target both").status, 1);
  EXPECT_EQ(Cli("download " + project + Port() + " --code-file " + (dir / "none.hex").string()).status, 2);
  const CliRun failed = Cli("download " + project + Port());
  EXPECT_EQ(failed.status, 3);
  // The full-width comma separates the stage from the programmer's status text. The status number
  // is repeated as the result.
  EXPECT_NE(failed.err.find("，"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("Programmer error, status 33 (result 33)\n"), std::string::npos)
      << "scripts get the number beside the text: " << failed.err;
  // A missing input file for write-area is a file error. ports needs no project or port and exits
  // 0.
  EXPECT_EQ(Cli("write-area " + project + Port() + " --target tool --area code -i " + (dir / "none.bin").string()).status, 2);
  EXPECT_EQ(Cli("ports").status, 0);
}

}  // namespace
}  // namespace korvane
