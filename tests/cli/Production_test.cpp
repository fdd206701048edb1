// korvane-cli diff, program and --json against the installed sample chips and
// the emulator.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Simulator.h"
#include "support/TempDir.h"

// environ is passed to posix_spawn so the spawned shell inherits the test's own environment.
extern char** environ;

namespace korvane {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Outcome of one korvane-cli run: the exit status (-1 when the shell did not exit normally) and
// the full stdout and stderr text.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Splits text at newlines with getline; a final newline adds no empty line, so "a\nb\n" gives two
// lines and "" gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// An empty part is found at position 0, so an empty expected message matches any text.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every test gets a fresh temporary folder holding its settings folder, its project and the files
// of its runs, plus the emulators it starts, which live as long as the test.
class ProductionTest : public testing::Test {
 protected:
  test::TempDir temp;
  std::vector<std::unique_ptr<test::SimProcess>> sims;
  // Folder of the installed sample chip descriptions, ending in a slash so a file name can be
  // appended.
  const std::string chips = std::string(KORVANE_BIN_DIR) + "/xml/orvik/chips/";
  std::string project;

  void SetUp() override {
    // Command points XDG_CONFIG_HOME here, so runs never read or write the user's settings.
    fs::create_directories(temp / "config");
    // A project of its own, with its code file beside it.
    project = temp / "p.xml";
    // Later tests rely on this project's stock values (cfgVersion 3, ledBrightness 60, ledMode
    // Breath) and on its 512-byte conf area at 0xEC00.
    ASSERT_EQ(Cli("new --chip KV3102 --function PB_2C1A -o " + project).status, 0);
  }

  // An emulator with lines programmers (each the sample chip KV3102 out of the box); their links.
  std::vector<std::string> StartSim(int lines = 1, const std::vector<std::string>& extra = {}) {
    // Each call adds an emulator to sims, kept alive until the fixture is destroyed; a failed
    // start is reported, but the links are still returned.
    auto sim = std::make_unique<test::SimProcess>();
    EXPECT_TRUE(sim->StartProgrammers(lines, extra));
    sims.push_back(std::move(sim));
    return sims.back()->Links();
  }


  // The shell command line; exec makes korvane-cli the shell's own process.
  std::string Command(const std::string& args, bool exec = false) const {
    // The assignment before the command applies to korvane-cli only; with exec the shell replaces
    // itself, so the spawned shell's pid is korvane-cli's and a signal sent to it reaches the
    // program directly.
    return "XDG_CONFIG_HOME=" + (temp / "config") + (exec ? " exec " : " ") + KORVANE_BIN_DIR + "/korvane-cli " + args;
  }

  // Runs korvane-cli with its own settings folder and stdin from input.
  CliRun Cli(const std::string& args, const std::string& input = "") {
    // stdin always comes from a file, empty when no input is given, so a command that reads input
    // sees end of file. Each run reuses the same three file names, overwriting the previous run's
    // output.
    const std::string in = temp.File("stdin.txt", input), out = temp / "stdout.txt", err = temp / "stderr.txt";
    CliRun r;
    const int raw = std::system((Command(args) + " >" + out + " 2>" + err + " <" + in).c_str());
    // WEXITSTATUS holds only after a normal exit; a run ended by a signal is reported as -1.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = test::ReadText(out);
    r.err = test::ReadText(err);
    return r;
  }

  Json JsonOf(const CliRun& r) {
    // Parsing without exceptions yields a discarded value on bad JSON; the failed expectation
    // prints the raw output, and the caller still gets the discarded document.
    Json doc = Json::parse(r.out, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << r.out;
    return doc;
  }

  // Reads a record file of one JSON document per line; an unparsable line fails the test with that
  // line but still takes a place in the result.
  std::vector<Json> Records(const std::string& path) {
    std::vector<Json> records;
    for (const std::string& line : Lines(test::ReadText(path))) {
      records.push_back(Json::parse(line, nullptr, false));
      EXPECT_FALSE(records.back().is_discarded()) << line;
    }
    return records;
  }
};

// ---- diff ----------------------------------------------------------------------

TEST_F(ProductionTest, DiffOfTwoProjectsListsTheItemsThatDiffer) {
  const std::string other = temp / "q.xml";
  // q.xml differs from p.xml in two items and is written as a new file, so the project stays as it
  // was made.
  ASSERT_EQ(Cli("set " + project + " cfgVersion=7 ledBrightness=80 -o " + other).status, 0);
  // Identical projects give exit status 0 and nothing on stdout.
  const CliRun same = Cli("diff " + project + " " + project);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");

  const CliRun diff = Cli("diff " + project + " " + other);
  // Differences give exit status 4; each differing item is one "name: project -> other" line.
  EXPECT_EQ(diff.status, 4) << diff.err;
  EXPECT_EQ(Lines(diff.out), (std::vector<std::string>{"cfgVersion: 3 -> 7", "ledBrightness: 60 -> 80"}));

  // The JSON form carries the same two items, each with its caption and both values as strings.
  const Json doc = JsonOf(Cli("diff --json " + project + " " + other));
  EXPECT_EQ(doc["differs"], true);
  ASSERT_EQ(doc["items"].size(), 2u);
  EXPECT_EQ(doc["items"][0]["name"], "cfgVersion");
  EXPECT_EQ(doc["items"][0]["caption"], "Config version");
  EXPECT_EQ(doc["items"][0]["project"], "3");
  EXPECT_EQ(doc["items"][0]["other"], "7");
}

TEST_F(ProductionTest, DiffRefusesWhatCannotBeCompared) {
  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // Expected statuses: 1 for sides that cannot be compared or conflicting options, 2 for an
  // unreadable file on either side, 3 for a port that cannot be opened, 0 for a match.
  const Case cases[] = {
      {"diff " + project + " " + chips + "KV5210.xml", 1, "different chips or layouts"},
      {"diff " + project + " " + chips + "KV3102.xml", 0, ""},  // the installed description it was made from
      {"diff " + project + " " + (temp / "missing.xml"), 2, "missing.xml"},
      {"diff " + (temp / "missing.xml") + " " + project, 2, "missing.xml"},
      {"diff " + project + " " + project + " --port /dev/null", 1, "not both"},
      {"diff " + project + " --port " + (temp / "no-port"), 3, "no-port"},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << c.args << "\n" << r.err;
    // A refused diff writes nothing to stdout; 0 and 4 are the two statuses that are results
    // rather than refusals.
    if (c.status != 0 && c.status != 4) {
      EXPECT_EQ(r.out, "") << c.args;
    }
  }
}

TEST_F(ProductionTest, DiffWithTheDeviceNeverTouchesTheProject) {
  const std::string port = " --port " + StartSim()[0];
  // After the download the programmer holds the project's configuration, so the first diff finds
  // nothing.
  ASSERT_EQ(Cli("download " + project + port).status, 0);
  const CliRun same = Cli("diff " + project + port);
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "");

  const std::string other = temp / "q.xml";
  ASSERT_EQ(Cli("set " + project + " cfgVersion=7 -o " + other).status, 0);
  const std::string before = test::ReadText(other);
  // With a port, the file is the left side and the programmer the right, so "7 -> 3" reads file
  // value, then device value.
  const CliRun diff = Cli("diff " + other + port + " --target tool");
  EXPECT_EQ(diff.status, 4) << diff.err;
  EXPECT_EQ(diff.out, "cfgVersion: 7 -> 3\n");
  EXPECT_TRUE(Has(diff.err, "Read configuration from programmer")) << "the read's log goes to stderr";
  // The file read before the diff is byte for byte the same after it.
  EXPECT_EQ(test::ReadText(other), before);

  // Bytes that belong to no item: the last byte of the conf area.
  ASSERT_EQ(Cli("read-area " + project + port + " --target tool --area conf -o " + (temp / "conf.bin")).status, 0);
  // The conf area is 512 bytes from 0xEC00, so its last byte is 0xEC00 + 0x1FF = 0xEDFF.
  std::vector<uint8_t> conf = test::ReadBytes(temp / "conf.bin");
  ASSERT_EQ(conf.size(), 512u);
  conf.back() = 0x5A;
  test::WriteBytes(temp / "changed.bin", conf);
  ASSERT_EQ(Cli("write-area " + project + port + " --target tool --area conf -i " + (temp / "changed.bin")).status, 0);
  // No item covers the changed byte, so diff reports it as an inclusive byte range instead of an
  // item line, still with status 4.
  const CliRun loose = Cli("diff " + project + port);
  EXPECT_EQ(loose.status, 4);
  EXPECT_EQ(loose.out, "bytes 0xEDFF-0xEDFF: FF -> 5A\n");
  const Json doc = JsonOf(Cli("diff --json " + project + port));
  EXPECT_EQ(doc["other"], "tool");
  ASSERT_EQ(doc["bytes"].size(), 1u);
  // In JSON the address is eight hex digits after 0x.
  EXPECT_EQ(doc["bytes"][0]["first"], "0x0000EDFF");
  EXPECT_EQ(doc["bytes"][0]["other"], "5A");
}

// ---- program -------------------------------------------------------------------

TEST_F(ProductionTest, ProgramABatchFromATableOverTwoProgrammers) {
  // Two programmer lines, both given to one run by two --port options.
  const auto links = StartSim(2);
  // The header names the items; each later line is one unit, numbered from 0, so unit 1 is the
  // short line, unit 2 the unknown option and unit 3 the empty ledMode.
  const std::string csv = temp.File("values.csv",
                                    "cfgVersion,ledMode\n"
                                    "10,Breath\n"
                                    "11\n"  // ragged: this unit fails, the others go on
                                    "12,Disco\n"
                                    "13,\n");
  const std::string record = temp / "units.jsonl";
  // --serial NAME=START:STEP gives unit n START + n*STEP: pdSvid for unit 3 is 0x1000 + 3*0x10 =
  // 0x1030; serialTag has no step and counts by one, 500 for unit 0, 503 for unit 3.
  const CliRun r = Cli("program " + project + " --port " + links[0] + " --port " + links[1] + " --values " + csv +
                       " --serial pdSvid=0x1000:0x10 --serial serialTag=500 --record " + record);
  // Status 3 when any unit fails; the summary and each unit's messages go to stderr.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "\n2 passed, 2 failed\n")) << r.err;
  EXPECT_TRUE(Has(r.err, "unit 1 on ")) << r.err;
  EXPECT_TRUE(Has(r.err, "line 3 has 1 values")) << r.err;
  EXPECT_TRUE(Has(r.err, "no option 'Disco'")) << r.err;

  const std::vector<Json> records = Records(record);
  ASSERT_EQ(records.size(), 4u);
  // Records are keyed by unit, so their order in the file does not matter.
  std::map<int, Json> byUnit;
  for (const Json& j : records) {
    for (const char* key :
         {"unit", "port", "values", "result", "message", "verified", "conf", "code", "option", "seconds", "time"})
      EXPECT_TRUE(j.contains(key)) << key << " in " << j.dump();
    byUnit[j["unit"].get<int>()] = j;
  }
  ASSERT_EQ(byUnit.size(), 4u) << "every unit once";
  // A unit's values merge its table row with its serial values, all as strings.
  EXPECT_EQ(byUnit[0]["values"],
            (Json{{"cfgVersion", "10"}, {"ledMode", "Breath"}, {"pdSvid", "0x1000"}, {"serialTag", "500"}}));
  EXPECT_EQ(byUnit[0]["result"], 0);
  EXPECT_EQ(byUnit[0]["verified"], true);
  EXPECT_EQ(byUnit[3]["values"]["pdSvid"], "0x1030");
  EXPECT_EQ(byUnit[3]["values"]["serialTag"], "503");
  EXPECT_EQ(byUnit[3]["values"].contains("ledMode"), false) << "an empty field leaves the item";
  EXPECT_EQ(byUnit[1]["verified"], false);
  // A unit refused for its table line is recorded with result -1 and not verified.
  EXPECT_EQ(byUnit[1]["result"], -1);
  // Units with different values differ in conf but share code.
  EXPECT_NE(byUnit[0]["conf"], byUnit[3]["conf"]);
  EXPECT_EQ(byUnit[0]["code"], byUnit[3]["code"]);
  // The record time ends in Z, so it is given in UTC.
  EXPECT_TRUE(byUnit[0]["time"].get<std::string>().ends_with("Z"));
  // Each failed unit's line ends with the result its record holds.
  int failedLines = 0;
  for (const std::string& line : Lines(r.err)) {
    // Only a failed unit's line contains ": FAILED: "; its unit number follows "unit " on that
    // line.
    const size_t failed = line.find(": FAILED: ");
    if (failed == std::string::npos) continue;
    ++failedLines;
    const int unit = std::stoi(line.substr(line.find("unit ") + 5));
    EXPECT_TRUE(line.ends_with(" (result " + std::to_string(byUnit[unit]["result"].get<int>()) + ")")) << line;
  }
  EXPECT_EQ(failedLines, 2) << r.err;
  EXPECT_EQ(Cli("get " + project + " cfgVersion").out, "cfgVersion=3\n") << "the project file is never changed";

  // A second run appends to the record, each line whole even after a line
  // something else left unfinished.
  std::ofstream(record, std::ios::app) << "{\"unit\": 9";
  // This run has no --values or --serial; it adds one record and exits 0.
  EXPECT_EQ(Cli("program " + project + " --port " + links[0] + " --record " + record).status, 0);
  const std::vector<std::string> lines = Lines(test::ReadText(record));
  // Four first-run records, the partial line as it was, then the new record on a line of its own:
  // the CLI started it on a fresh line.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[4], "{\"unit\": 9");
  EXPECT_FALSE(Json::parse(lines[5], nullptr, false).is_discarded()) << lines[5];
}

TEST_F(ProductionTest, ProgramRefusesUnsoundOptionsBeforeAnyUnit) {
  // The header's second column is empty, which the CLI rejects by its number.
  const std::string csv = temp.File("bad.csv", "cfgVersion,,ledMode\n1,2,3\n");
  const std::string record = temp / "never.jsonl";
  // This port does not exist; since a unit over such a port is recorded as failed, no record file
  // shows each refusal came before any unit.
  const std::string port = " --port " + (temp / "no-port");
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  // Status 1 for unsound options, 2 for an unreadable file; an empty message checks only the
  // status.
  const Case cases[] = {
      {"--serial noSuchItem=1", 1, "no item named 'noSuchItem'"},
      {"--serial sysInfo=1", 1, "is a group"},
      {"--serial serialTag", 1, "NAME=START"},
      {"--serial serialTag=1 --serial serialTag=5", 1, "twice"},
      {"--values " + csv, 1, "column 2 of the header"},
      {"--values " + (temp / "missing.csv"), 2, "missing.csv"},
      {"--wait --port " + (temp / "other"), 1, "--wait"},
      {"--count 0", 1, ""},
      {"--verify often", 1, ""},
      {"--record " + temp.Path(), 2, temp.Path()},
  };
  for (const Case& c : cases) {
    // Cases of status 2 get no --record here: the missing table runs without one, and the folder
    // case gives the folder itself as the record.
    const CliRun r = Cli("program " + project + port + " " + c.args + (c.status == 2 ? "" : " --record " + record));
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << c.args << "\n" << r.err;
    EXPECT_FALSE(fs::exists(record)) << c.args;
  }
}

TEST_F(ProductionTest, ProgramOverAPortThatCannotBeOpenedRecordsTheUnitAsFailed) {
  const std::string record = temp / "units.jsonl";
  // --count 2 asks for two units over one port that cannot be opened.
  const CliRun r = Cli("program " + project + " --port " + (temp / "no-port") + " --count 2 --record " + record);
  EXPECT_EQ(r.status, 3);
  // The failure line names unit, port and the port's error, then the result its record holds,
  // 1001.
  EXPECT_TRUE(Has(r.err, "unit 0 on " + (temp / "no-port") + ": FAILED: Cannot open the serial port " + (temp / "no-port") +
                             ": it does not exist (2) (result 1001)\n"))
      << r.err;
  // The run stops after this failure: one failed unit, the second not programmed, one record.
  EXPECT_TRUE(Has(r.err, "\n0 passed, 1 failed\n1 not programmed\n")) << r.err;
  const auto records = Records(record);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]["result"], 1001);
}

TEST_F(ProductionTest, ProgramWaitsForEachUnitAndEndsWithItsInput) {
  const std::string port = " --port " + StartSim()[0];
  // stdin holds one newline: Enter answers the first prompt, and end of input at the second prompt
  // ends the run before unit 1.
  const CliRun r = Cli("program " + project + port + " --wait --count 3 --target tool", "\n");
  // Status 3 even though no unit failed, because units were left unprogrammed.
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "Insert unit 0 and press Enter\n")) << r.err;
  EXPECT_TRUE(Has(r.err, "Insert unit 1 and press Enter\n")) << r.err;
  EXPECT_FALSE(Has(r.err, "Insert unit 2")) << r.err;
  EXPECT_TRUE(Has(r.err, "\n1 passed, 0 failed\n2 not programmed\n")) << r.err;
  EXPECT_TRUE(Has(r.err, "Checksum comparison")) << "the tool is verified by its checksums: " << r.err;
}

TEST_F(ProductionTest, CtrlCCancelsTheRunningUnitAndRecordsIt) {
  // At 57600 baud unit 0 is expected to be under way when SIGINT arrives 700 ms after the start.
  const std::string link = StartSim(1, {"--baud", "57600"})[0];
  const std::string record = temp / "units.jsonl";
  // exec makes korvane-cli the spawned shell's process, so SIGINT sent to the pid reaches it;
  // stderr goes to a file read after it exits.
  const std::string cmd = Command("program " + project + " --port " + link + " --count 3 --record " + record, true) +
                          " 2>" + (temp / "stderr.txt");
  std::vector<std::string> args = {"/bin/sh", "-c", cmd};
  std::vector<char*> argv;
  // argv points into the strings of args, which must outlive posix_spawn; the array ends with
  // nullptr.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The CLI ends by a normal exit with status 3, not by the signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  const std::string err = test::ReadText(temp / "stderr.txt");
  // The cancelled unit counts as failed, the other two as not programmed.
  EXPECT_TRUE(Has(err, "\n0 passed, 1 failed\n2 not programmed\n")) << err;
  const auto records = Records(record);
  ASSERT_EQ(records.size(), 1u);
  // The cancelled unit's record holds result 1005.
  EXPECT_EQ(records[0]["result"], 1005);
}

// ---- --json ----------------------------------------------------------------------

TEST_F(ProductionTest, JsonDocumentsOfTheReadingCommands) {
  // chips prints an array, KV3102 first with PB_2C1A as its first function.
  const Json chipsDoc = JsonOf(Cli("chips --json"));
  ASSERT_TRUE(chipsDoc.is_array());
  EXPECT_EQ(chipsDoc[0]["chip"], "KV3102");
  EXPECT_EQ(chipsDoc[0]["functions"][0]["name"], "PB_2C1A");

  const Json info = JsonOf(Cli("info --json " + project));
  EXPECT_EQ(info["chip"], "KV3102");
  // Chip type and area start are eight hex digits after 0x; the area size is a plain number.
  EXPECT_EQ(info["chipType"], "0x00003102");
  EXPECT_EQ(info["areas"]["conf"]["start"], "0x0000EC00");
  EXPECT_EQ(info["areas"]["conf"]["size"], 512);
  const Json sums = JsonOf(Cli("checksum --json " + project));
  // info embeds the same checksums document that checksum prints.
  EXPECT_EQ(info["checksums"], sums);
  EXPECT_EQ(sums["confSize"], 512);

  const Json values = JsonOf(Cli("get --json " + project + " cfgVersion ledMode"));
  EXPECT_EQ(values, (Json{{"cfgVersion", "3"}, {"ledMode", "Breath"}}));
  // A missing project gives status 2 and no JSON document.
  const CliRun missing = Cli("get --json " + (temp / "missing.xml"));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.out, "") << "errors stay on stderr";

  const std::string port = " --port " + StartSim()[0];
  ASSERT_EQ(Cli("download " + project + port).status, 0);
  const Json device = JsonOf(Cli("device-info --json --target tool " + project + port));
  EXPECT_EQ(device["target"], "tool");
  // After the download the programmer's conf checksum equals the project's.
  EXPECT_EQ(device["conf"], sums["conf"]);
  EXPECT_EQ(device["confSize"], 512);

  const Json verified = JsonOf(Cli("verify --json " + project + port));
  EXPECT_EQ(verified["match"], true);
  EXPECT_EQ(verified["areas"]["code"]["pc"], sums["code"]);
  // Swapping in KV5210's code makes the code area differ while conf still matches; the status is 4
  // as for diff.
  const CliRun mismatch = Cli("verify --json " + project + port + " --code-file " + chips + "KV5210.hex");
  EXPECT_EQ(mismatch.status, 4);
  const Json differs = JsonOf(mismatch);
  EXPECT_EQ(differs["match"], false);
  EXPECT_EQ(differs["areas"]["code"]["match"], false);
  EXPECT_EQ(differs["areas"]["conf"]["match"], true);
}

}  // namespace
}  // namespace korvane
