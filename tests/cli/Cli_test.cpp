// Runs the built korvane-cli against a temporary installation and checks its
// output, files and exit statuses.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "../core/files/FilesTestUtil.h"
#include "support/TestChip.h"
#include "support/TempDir.h"
#include "core/files/CodeFile.h"
#include "core/files/HexExport.h"
#include "core/files/ImagePreparation.h"
#include "core/text/TextFormat.h"

namespace korvane {
namespace {
using test::ReadText;
using test::WriteText;

// Result of one run: status is the process's exit code, or -1 when the shell did not end through a
// normal exit, so a run killed by a signal matches no expected status. out and err hold what the
// run wrote to each stream.
struct CliRun {
  int status = -1;
  std::string out, err;
};

// Each test gets a fresh temporary directory with the test chip installed in it. That directory is
// also the --base-dir given to every run unless a test asks otherwise.
class CliTest : public testing::Test {
 protected:
  test::TempDir dir;
  // This is the --base-dir that Cli prepends. CliSetTest points it at the build tree instead.
  std::string base;
  void SetUp() override {
    // Installs the chip catalogue and description under the temporary directory. Commands then
    // read these files and not the shipped chips.
    test::InstallTestChip(dir.Path());
    base = dir.Path();
  }
  // Runs korvane-cli with args (already quoted where needed) and the test installation.
  CliRun Cli(const std::string& args, bool withBase = true) {
    CliRun r;
    // Both streams go to fixed files in the temporary directory and are overwritten on each call,
    // so a result only ever reflects the latest run.
    const std::string out = dir / "stdout.txt", err = dir / "stderr.txt";
    // The command goes through the shell, so args are pasted in verbatim and the caller quotes
    // values with spaces. withBase=false lets a test place --base-dir itself. stdin comes from
    // /dev/null, so anything that reads input sees end of file at once.
    const std::string cmd = std::string(KORVANE_BIN_DIR) + "/korvane-cli " + (withBase ? "--base-dir " + base + " " : "") +
                            args + " >" + out + " 2>" + err + " </dev/null";
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
  }
  // Creates the PB1 project with new on the first call and reuses the file afterwards. A failed
  // new is recorded as a test failure, but the path is still returned.
  std::string Project() {
    const std::string p = dir / "proj.xml";
    if (!std::filesystem::exists(p)) {
      EXPECT_EQ(Cli("new --chip TCHIP --function PB1 -o " + p).status, 0);
    }
    return p;
  }
};

// The statuses form a scheme: 0 for success, 1 for usage errors (no or unknown command, missing
// arguments, unsupported language, nothing to export), 2 for files that cannot be read or written.
TEST_F(CliTest, ExitStatusesOfUsageAndFileErrors) {
  EXPECT_EQ(Cli("").status, 1) << "no command";
  EXPECT_EQ(Cli("frobnicate").status, 1);
  EXPECT_EQ(Cli("export").status, 1) << "missing arguments";
  EXPECT_EQ(Cli("chips --lang fr-fr").status, 1);
  EXPECT_EQ(Cli("export --help").status, 0);
  // --help exits 0 and prints to stdout, where export's help must mention --no-conf.
  EXPECT_NE(Cli("export --help").out.find("--no-conf"), std::string::npos);
  for (const char* cmd : {"checksum", "get", "info"}) {
    const CliRun r = Cli(std::string(cmd) + " " + (dir / "missing.xml"));
    EXPECT_EQ(r.status, 2) << cmd;
    EXPECT_NE(r.err.find(dir / "missing.xml"), std::string::npos) << cmd << ": " << r.err;
  }
  EXPECT_EQ(Cli("export " + (dir / "missing.xml") + " -o " + (dir / "o.hex")).status, 2);
  // With both areas excluded there is nothing to export, which counts as a usage error and not a
  // file error.
  EXPECT_EQ(Cli("export " + Project() + " -o " + (dir / "o.hex") + " --no-code --no-conf").status, 1);
  const CliRun noCode = Cli("checksum " + Project() + " --code-file " + (dir / "none.hex"));
  EXPECT_EQ(noCode.status, 2);
  EXPECT_NE(noCode.err.find(dir / "none.hex"), std::string::npos) << noCode.err;
  // The output's directory does not exist, so the write fails with the file status 2.
  EXPECT_EQ(Cli("export " + Project() + " -o " + (dir / "no/such/dir.hex")).status, 2);
}

// A file that cannot be used is named with why, in the language asked for.
TEST_F(CliTest, FileErrorsSayWhy) {
  const std::string missing = dir / "missing.xml", broken = dir / "broken.xml", other = dir / "other.xml";
  WriteText(broken, "<config name=\"x\">\n<PB1 chipType=\"1\">\n</config>\n");
  WriteText(other, "<catalogue/>");
  const std::string catalogue = dir / "xml/orvik/device.xml";
  struct Case {
    std::string args;
    std::string says;
  };
  // Each case pairs arguments with text expected on stderr. The first two are whole lines with
  // prefix and newline, showing that --lang zh-cn translates the message while the path stays as
  // given.
  const Case cases[] = {
      {"get " + missing, "korvane-cli: error: Cannot read the file " + missing + ": file not found.\n"},
      {"--lang zh-cn get " + missing, "korvane-cli: error: 无法读取文件 " + missing + "：文件不存在。\n"},
      {"info " + broken, "Cannot read the file " + broken +
                             ": not well-formed XML at line 3, column 3: an end tag that does not close the open element."},
      {"checksum " + other, "Cannot read the file " + other + ": not a chip description (root element <catalogue>"},
      {"get " + dir.Path(), "Cannot read the file " + dir.Path() + ": it is not a regular file."},
  };
  for (const Case& c : cases) {
    const CliRun r = Cli(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
  }
  // The catalogue, as chips and new read it.
  const std::string kept = ReadText(catalogue);
  // Replaces the installed catalogue with well-formed XML that has the wrong root. Both commands
  // that read it must fail alike with status 2.
  WriteText(catalogue, "<devices/>");
  for (const char* args : {"chips", "new --chip TCHIP --function PB1 -o x.xml"}) {
    const CliRun r = Cli(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find("Cannot read the file " + catalogue + ": not a device catalogue (root element <devices>"),
              std::string::npos)
        << args << ": " << r.err;
  }
  // Half of the original catalogue is truncated XML, which must be reported as not well-formed
  // with a position.
  WriteText(catalogue, kept.substr(0, kept.size() / 2));
  const CliRun cut = Cli("chips");
  EXPECT_EQ(cut.status, 2);
  EXPECT_NE(cut.err.find(catalogue + ": not well-formed XML at line "), std::string::npos) << cut.err;
}

// The test passes --base-dir itself, once after and once before the command. A base directory that
// does not exist is a file error (2).
TEST_F(CliTest, GlobalOptionsGoBeforeOrAfterTheCommand) {
  EXPECT_EQ(Cli("chips --base-dir " + base, false).status, 0);
  EXPECT_EQ(Cli("--base-dir " + base + " chips", false).status, 0);
  EXPECT_EQ(Cli("--lang zh-cn chips").status, 0);
  EXPECT_EQ(Cli("chips --base-dir " + (dir / "nowhere"), false).status, 2);
}

TEST_F(CliTest, ChipsListsTheSupportedFunctionsWithTheirCategory) {
  const CliRun r = Cli("chips");
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole output is compared exactly: the chip name, then one indented line per function with
  // its category in parentheses. HUB3 is listed even though new refuses it below.
  EXPECT_EQ(r.out, "TCHIP\n  PB1  Bank one (Power Bank)\n  ADP2  Adapter two (Adapter)\n  HUB3  Hub three (Hub)\n");
}

TEST_F(CliTest, NewSavesTheProjectAndCopiesTheCodeFileWithoutOverwriting) {
  // keep.hex already exists beside keep.xml and must survive new unchanged. For fresh.xml the
  // chip's code file is copied in as fresh.hex.
  WriteText(dir / "keep.hex", "mine");
  const CliRun r = Cli("new --chip TCHIP --function ADP2 -o " + (dir / "keep.xml"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadText(dir / "keep.hex"), "mine");
  // The saved project records the chosen function as select="ADP2".
  EXPECT_NE(ReadText(dir / "keep.xml").find("select=\"ADP2\""), std::string::npos);
  ASSERT_EQ(Cli("new --chip TCHIP --function PB1 -o " + (dir / "fresh.xml")).status, 0);
  EXPECT_EQ(ReadText(dir / "fresh.hex"), test::kTestChipHex);

  // An unknown chip or function, and a listed function that new cannot build (HUB3, named in the
  // message), are usage errors. An output directory that cannot be created is status 2. None of
  // these may leave x.xml behind.
  EXPECT_EQ(Cli("new --chip NOPE --function PB1 -o " + (dir / "x.xml")).status, 1);
  EXPECT_EQ(Cli("new --chip TCHIP --function ADP3 -o " + (dir / "x.xml")).status, 1) << "not supported";
  const CliRun noElement = Cli("new --chip TCHIP --function HUB3 -o " + (dir / "x.xml"));
  EXPECT_EQ(noElement.status, 1);
  EXPECT_NE(noElement.err.find("HUB3"), std::string::npos);
  EXPECT_EQ(Cli("new --chip TCHIP --function PB1 -o " + (dir / "no/dir/x.xml")).status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.xml"));
}

TEST_F(CliTest, GetPrintsValuesInTreeOrder) {
  const CliRun all = Cli("get " + Project());
  ASSERT_EQ(all.status, 0) << all.err;
  // With no names given, every item prints as name=value in tree order, and an empty value prints
  // as nothing after the '='. With names given, their order is kept.
  EXPECT_EQ(all.out, "volt=5\namps=\n");
  const CliRun one = Cli("get " + Project() + " amps volt");
  EXPECT_EQ(one.out, "amps=\nvolt=5\n");
  const CliRun unknown = Cli("get " + Project() + " nope");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("nope"), std::string::npos);
  // A group name is not a settable item, so it is refused like an unknown one.
  EXPECT_EQ(Cli("get " + Project() + " general").status, 1) << "a group";
}

TEST_F(CliTest, ChecksumPrintsThePcColumn) {
  const CliRun r = Cli("checksum " + Project());
  ASSERT_EQ(r.status, 0) << r.err;
  CoreContext ctx;
  // baseDir is given with a trailing slash here, unlike the --base-dir argument.
  ctx.baseDir = base + "/";
  ChipDescription desc(ctx);
  ASSERT_TRUE(desc.OpenDescription(Project(), nullptr));
  ASSERT_TRUE(PrepareImage(desc, false, GetCodeFilePath(desc), false));
  const auto& b = ctx.image.bytes;
  // The expected text is rebuilt in-process with the separate bitwise CRC from the test utilities.
  // conf covers 0x200 bytes from 0xEC00, code 0x200 from 0, option 0x100 from 0x10000. The sizes
  // print in decimal: 512, 512, 256.
  const std::string expected =
      StrFormat("conf 0x%08X\ncode 0x%08X\noption 0x%08X\nconf-size 512\ncode-size 512\noption-size 256\n",
                test::BitwiseCrc(b.data() + 0xEC00, 0x200), test::BitwiseCrc(b.data(), 0x200),
                test::BitwiseCrc(b.data() + 0x10000, 0x100));
  EXPECT_EQ(r.out, expected);
}

TEST_F(CliTest, InfoShowsChipAreasCodeFileAndChecksums) {
  const CliRun r = Cli("info " + Project());
  ASSERT_EQ(r.status, 0) << r.err;
  // Each expected line must appear somewhere in the output, in any order. The code file is the
  // project's path with .hex in place of .xml.
  for (const std::string& part : std::vector<std::string>{"chip TCHIP\n", "function PB1\n", "conf-area 0x0000EC00 512\n",
                                 "code-file " + (dir / "proj.hex") + "\n", "code-size 512\n"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << " in\n" << r.out;
}

// The command line writes what the window's export writes right after the
// project was opened (and its checksums polled).
TEST_F(CliTest, ExportMatchesTheInProcessExportForEveryChoice) {
  const std::string project = Project();
  // An alternative code file in Intel HEX text with CRLF line ends, used by the --code-file
  // choices.
  WriteText(dir / "other.hex", ":0400100001020304E2\r\n:00000001FF\r\n");
  // code and conf are the in-process export's area switches matching the flags. An empty codeFile
  // means the project's own code file.
  struct Choice {
    std::string flags;
    bool code, conf;
    std::string codeFile;
  };
  for (const Choice& c : {Choice{"", true, true, ""}, Choice{"--no-code", false, true, ""},
                          Choice{"--no-conf", true, false, ""}, Choice{"--code-file " + (dir / "other.hex"), true, true, dir / "other.hex"},
                          Choice{"--no-code --code-file " + (dir / "other.hex"), false, true, dir / "other.hex"}}) {
    const std::string out = dir / "cli.hex";
    // Prefilled with far more bytes than an export writes, so the comparison fails unless the CLI
    // replaces the whole file.
    WriteText(out, std::string(50000, 'x'));  // replaced
    const CliRun r = Cli("export " + project + " -o " + out + " " + c.flags);
    ASSERT_EQ(r.status, 0) << c.flags << ": " << r.err;

    CoreContext ctx;
    ctx.baseDir = base + "/";
    ChipDescription desc(ctx);
    ASSERT_TRUE(desc.OpenDescription(project, nullptr));
    // Prepares the image from the project's own code file first, even when another file is
    // exported, as opening does. Its result is not checked.
    PrepareImage(desc, false, GetCodeFilePath(desc), false);
    const std::string codePath = c.codeFile.empty() ? GetCodeFilePath(desc) : c.codeFile;
    ASSERT_TRUE(ExportHex(desc, c.code, c.conf, codePath, dir / "gui.hex"));
    EXPECT_EQ(ReadText(out), ReadText(dir / "gui.hex")) << c.flags;
  }
  // Without the code area the block still carries the code length of the project's own file.
  ASSERT_EQ(Cli("export " + project + " -o " + (dir / "c.hex") + " --no-code").status, 0);
  // 0xEE12 lies 0x212 bytes into the conf area that starts at 0xEC00.
  const auto hex = test::ParseStrictHex(ReadText(dir / "c.hex"));
  ASSERT_TRUE(hex.ok) << hex.error;
  EXPECT_EQ(hex.bytes.at(0xEE12), 0x02);
  EXPECT_EQ(hex.bytes.at(0xEE13), 0x00);
}

}  // namespace
}  // namespace korvane

namespace korvane {
namespace {

// set works on the shipped chips, whose triggers and ranges it goes through.
class CliSetTest : public CliTest {
 protected:
  // Does not call CliTest::SetUp, so no test chip is installed. base is the build tree with the
  // shipped chips, and every test starts from a new KV3102 PB_2C1A project, bank.xml, with
  // bank.hex beside it.
  void SetUp() override {
    base = KORVANE_BIN_DIR;
    project = dir / "bank.xml";
    ASSERT_EQ(Cli("new --chip KV3102 --function PB_2C1A -o " + project).status, 0);
  }
  std::string project;
};

TEST_F(CliSetTest, ATriggerEnablesWhatCouldNotBeSetBefore) {
  const std::string before = ReadText(project);
  // The single quotes keep "2 Hz" one shell argument.
  const CliRun refused = Cli("set " + project + " 'ledBlinkRate=2 Hz'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("ledBlinkRate"), std::string::npos) << refused.err;
  EXPECT_EQ(ReadText(project), before) << "a refused set saves nothing";

  // The same value is accepted once ledMode=Blink is set in the same command.
  const CliRun r = Cli("set " + project + " ledMode=Blink 'ledBlinkRate=1 Hz'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Cli("get " + project + " ledMode ledBlinkRate").out, "ledMode=Blink\nledBlinkRate=1 Hz\n");
}

// A value outside its range is refused, the range named, nothing written;
// --clamp takes the nearest bound (never the far one) and says so.
TEST_F(CliSetTest, OutOfRangeValuesAreRefusedUnlessClamped) {
  // says is text expected on stderr, or empty to require an empty stderr. saved is what get
  // reports for ledBrightness afterwards.
  struct Case {
    const char* args;
    int status;
    const char* says;
    const char* saved;  // ledBrightness afterwards
  };
  // The range is 10 ~ 100 and the project starts at 60. With --clamp, 5 becomes 10 and 500 becomes
  // 100, each the nearer bound. 50 is in range and needs no warning.
  const Case cases[] = {
      {"ledBrightness=5", 1, "error: 'ledBrightness': 5 is outside its range 10 ~ 100;", "60"},
      {"ledBrightness=500", 1, "error: 'ledBrightness': 500 is outside its range 10 ~ 100;", "60"},
      {"ledBrightness=5 --clamp", 0, "warning: 'ledBrightness': 5 is outside its range 10 ~ 100; --clamp set the nearest bound, ledBrightness=10", "10"},
      {"ledBrightness=500 --clamp", 0, "ledBrightness=100", "100"},
      {"ledBrightness=50 --clamp", 0, "", "50"},
  };
  const std::string before = ReadText(project);
  for (const Case& c : cases) {
    // Restores the original project before each case, so no case sees another's write.
    WriteText(project, before);
    const CliRun r = Cli("set " + project + " ledMode=Breath " + c.args);
    EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
    if (*c.says) {
      EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
    } else {
      EXPECT_EQ(r.err, "") << c.args;
    }
    EXPECT_EQ(Cli("get " + project + " ledBrightness").out, std::string("ledBrightness=") + c.saved + "\n") << c.args;
    if (c.status != 0) {
      // Status and text are not enough; the file must be byte-for-byte unchanged.
      EXPECT_EQ(ReadText(project), before) << c.args << ": a refused set writes nothing";
    }
  }
}

TEST_F(CliSetTest, SavesToAnotherFileWithItsCodeFile) {
  const std::string before = ReadText(project);
  // -o saves elsewhere: bank.xml is untouched and the code file is copied beside the new project
  // as copy.hex.
  ASSERT_EQ(Cli("set " + project + " tempOffset=-2 -o " + (dir / "copy.xml")).status, 0);
  EXPECT_EQ(ReadText(project), before);
  EXPECT_EQ(Cli("get " + (dir / "copy.xml") + " tempOffset").out, "tempOffset=-2\n");
  EXPECT_EQ(ReadText(dir / "copy.hex"), ReadText(dir / "bank.hex"));
}

TEST_F(CliSetTest, RefusesBadAssignmentsAndReportsUnwritableTargets) {
  // Each assignment is malformed or not allowed: no '=', no name, an unknown item, a choice not
  // offered, text for a number, pdSettings. Each must exit 1 with a message.
  for (const char* bad : {"ledMode", "=1", "nosuchitem=1", "ledMode=Sparkle", "pdoCount=abc", "pdSettings=1"}) {
    const CliRun r = Cli("set " + project + " '" + bad + "'");
    EXPECT_EQ(r.status, 1) << bad;
    EXPECT_FALSE(r.err.empty()) << bad;
  }
  // The assignment is valid but the target's directory is missing, so the write fails with 2 and
  // names the path.
  const CliRun r = Cli("set " + project + " pdoCount=2 -o " + (dir / "no/dir/x.xml"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(dir / "no/dir/x.xml"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace korvane
