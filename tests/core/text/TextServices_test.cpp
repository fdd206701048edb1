/*
 * Exercises the core text helpers: number parsing with a fallback, filling of %s placeholders,
 * language tables loaded from XML with [KEY] substitution, a rotating log file shared by threads,
 * and the XML file loader that reports into that log. Each log test gets a fresh temporary
 * directory from the fixture, so file counts and contents start empty. The loader test reuses a
 * log to check that a failed load leaves a trace in it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text/LanguageTable.h"
#include "core/text/LogFile.h"
#include "core/text/ParseNumber.h"
#include "core/text/TextFormat.h"
#include "core/text/XmlLoader.h"
#include "support/TempDir.h"

namespace korvane {
namespace {
namespace fs = std::filesystem;

// The fallback is returned only for empty or blank text; text with no leading number gives 0
// ("abc" with fallback 3 gives 0). Reading stops at the first invalid character ("12abc" gives 12,
// "0x1G" gives 1). A trailing H or a leading 0x marks hex. Decimal overflow saturates to INT32_MAX
// or INT32_MIN, and 0xFFFFFFFF is taken as its 32-bit pattern, -1.
TEST(ParseNumber, ReadsEveryWrittenForm) {
  struct Case {
    const char* text;
    int32_t fallback;
    int32_t expected;
  } cases[] = {
      {"0x10", 0, 16},     {"10H", 0, 16},        {"0010h", 0, 16},       {"  16  ", 0, 16},
      {"H10", 0, 0},       {"", 7, 7},            {"   ", -1, -1},        {"-5", 0, -5},
      {"1FH", 0, 0x1F},    {"7FFFH", 0, 0x7FFF},  {"0X7FFF", 0, 0x7FFF}, {"0xFFFFFFFF", 0, -1},
      {"12abc", 0, 12},    {"abc", 3, 0},         {"0x", 0, 0},           {"0x1G", 0, 1},
      {"99999999999", 0, INT32_MAX},              {"-99999999999", 0, INT32_MIN},
      {"0x123456789", 0, -1},                     {"+42", 0, 42},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text, c.fallback), c.expected) << c.text;
}

TEST(FormatText, FillsOnlyTheFirstTextPlaceholder) {
  EXPECT_EQ(FormatText("Cannot read %s.", "/a b"), "Cannot read /a b.");
  // %% yields one %, and placeholders beyond the single argument are dropped rather than left as
  // "%s".
  EXPECT_EQ(FormatText("100%% of %s and %s", "x"), "100% of x and ");
  EXPECT_EQ(FormatText("%d %n %s", "y"), "%d %n y");  // other conversions stay as text
  EXPECT_EQ(FormatText("tail %", "z"), "tail %");
}

TEST(FormatText, FillsTextPlaceholdersInTurnAndNothingBeyondTheArguments) {
  using Texts = std::vector<std::string>;
  EXPECT_EQ(FormatText("%s at line %s, column %s: %s", Texts{"a.xml", "3", "7", "bad tag"}),
            "a.xml at line 3, column 7: bad tag");
  // Placeholders with no argument left are filled with nothing, so "x and  and " keeps both
  // separators.
  EXPECT_EQ(FormatText("%s and %s and %s", Texts{"x"}), "x and  and ");
  // Only %s takes arguments: %d stays, and %%s becomes a literal %s, so "z" is never used.
  EXPECT_EQ(FormatText("%d %s %%s", Texts{"y", "z"}), "%d y %s");
}

// Wraps the body in a language root named xx and marks a failed load as a failure of the calling
// test.
LanguageTable TableOf(const std::string& body) {
  LanguageTable t;
  EXPECT_TRUE(t.LoadFromXml("<language name=\"xx\">" + body + "</language>"));
  return t;
}

TEST(LookupText, SubstitutesBracketedKeysOnly) {
  LanguageTable t = TableOf(
      "<text key=\"APP_VER\">1.2</text><text key=\"V\">Version [APP_VER]</text>"
      "<text key=\"U\">[NOPE] and [APP_VER][APP_VER] [[APP_VER]]</text><text key=\"O\">open [ end</text>");
  EXPECT_EQ(t.LookupText("V"), "Version 1.2");
  // Unknown keys keep their brackets, and adjacent references each expand. In [[APP_VER]] only the
  // inner pair is replaced, giving [1.2].
  EXPECT_EQ(t.LookupText("U"), "[NOPE] and 1.21.2 [1.2]");
  EXPECT_EQ(t.LookupText("O"), "open [ end");
  EXPECT_EQ(t.LookupText("MISSING"), "");
  EXPECT_EQ(t.Name(), "xx");
}

TEST(LanguageTable, RejectsDocumentsThatAreNoTable) {
  LanguageTable t;
  EXPECT_FALSE(t.LoadFromXml("<other/>"));
  EXPECT_FALSE(t.LoadFromXml("<language><text key=\"a\">"));
  // A failed load leaves the table without texts, even for a truncated document that starts like a
  // table.
  EXPECT_TRUE(t.Texts().empty());
}

TEST(LanguageTable, PicksTheTableByLanguageId) {
  EXPECT_EQ(LanguageNameForId(2052), "zh-cn");
  for (int id : {1028, 3076, 4100}) EXPECT_EQ(LanguageNameForId(id), "zh-tw");
  for (int id : {1033, 0, 9999}) EXPECT_EQ(LanguageNameForId(id), "en-us");
  EXPECT_EQ(LanguageTable::ForLanguageId(2052).Name(), "zh-cn");
  // 1028 maps to the name zh-tw, but with no embedded zh-tw table the zh-cn one is used.
  EXPECT_EQ(LanguageTable::ForLanguageId(1028).Name(), "zh-cn");  // no table of its own
  EXPECT_EQ(LanguageTable::ForLanguageId(1033).Name(), "en-us");
  EXPECT_FALSE(LanguageTable::Embedded("en-us").LookupText("MessageBoxTitle").empty());
}

class LogFileTest : public ::testing::Test {
 protected:
  std::string Read(const fs::path& p) { return test::ReadText(p.string()); }
  test::TempDir temp_;
  fs::path dir_ = temp_.Path();
};

TEST_F(LogFileTest, WritesLevelStampThreadAndMessage) {
  // The settings are the path, the minimum level, the size limit and the number of backups kept.
  LogFile log({(dir_ / "k.log").string(), LOG_INFO, 1024, 3});
  log.WriteLog(LOG_DEBUG, "hidden");  // below the minimum level
  log.WriteLog(LOG_ERROR, "broken %s");
  log.WriteLog(LOG_CRITICAL, "two\nlines\n");
  log.WriteLog(3, "odd level");  // named DEBUG, but 3 ≥ 2 is written
  const std::string text = Read(dir_ / "k.log");
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("] : broken %s\n"), std::string::npos);
  EXPECT_NE(text.find("CRITICAL "), std::string::npos);
  EXPECT_NE(text.find("two\nlines\n"), std::string::npos);
  EXPECT_EQ(text.find("lines\n\n"), std::string::npos);  // a message with a line feed gets none added
  EXPECT_NE(text.find("DEBUG "), std::string::npos);
  // "ERROR " takes six characters, so the date fills 6..15 with its second dash at 10. The time
  // fills 17..24 with its second colon at 22, and the thread bracket opens at 25.
  ASSERT_EQ(text.rfind("ERROR ", 0), 0u);
  // "ERROR YYYY-MM-DD hh:mm:ss[tid] : "
  EXPECT_EQ(text[10], '-');
  EXPECT_EQ(text[22], ':');
  EXPECT_EQ(text[25], '[');
}

TEST_F(LogFileTest, CutsLongMessagesAndIsOffWithoutAPath) {
  LogFile off;
  off.WriteLog(LOG_ERROR, "nothing");
  LogFile log({(dir_ / "k.log").string(), LOG_DEBUG, 1024, 3});
  log.WriteLog(LOG_INFO, std::string(5000, 'x'));
  const std::string text = Read(dir_ / "k.log");
  // A 5000-character message keeps 999 characters. The pathless log above only has to accept a
  // write without failing.
  EXPECT_EQ(std::count(text.begin(), text.end(), 'x'), 999);
}

TEST_F(LogFileTest, RotatesIntoBackupsAndPrunesTheOldest) {
  LogFile log({(dir_ / "k.log").string(), LOG_DEBUG, 1, 2});  // 1 KiB
  // Sixty lines of more than 100 bytes each far exceed 1 KiB and force several rotations. Only two
  // backups named k.logbak.*.log may remain.
  for (int i = 0; i < 60; ++i) log.WriteLog(LOG_INFO, std::string(100, 'a' + i % 26));
  int backups = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    if (name == "k.log") continue;
    ++backups;
    EXPECT_EQ(name.rfind("k.logbak.", 0), 0u) << name;
    EXPECT_EQ(e.path().extension(), ".log");
  }
  EXPECT_EQ(backups, 2);
  EXPECT_LE(fs::file_size(dir_ / "k.log"), 2048u);
}

TEST_F(LogFileTest, SerialisesWritersOfSeveralThreads) {
  // The size limit is large enough that no rotation moves lines out of k.log during the 800
  // writes.
  LogFile log({(dir_ / "k.log").string(), LOG_DEBUG, 1 << 20, 2});
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 200; ++i) log.WriteLog(LOG_INFO, "thread " + std::to_string(t) + " line");
    });
  for (auto& th : threads) th.join();
  const std::string text = Read(dir_ / "k.log");
  // Four threads times 200 messages, each given one line feed, must give exactly 800 line feeds.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 800);
}

TEST_F(LogFileTest, XmlLoaderReportsMissingFilesAndKeepsAttributeWhiteSpace) {
  LogFile log({(dir_ / "k.log").string(), LOG_DEBUG, 1024, 2});
  pugi::xml_document doc;
  EXPECT_FALSE(LoadXmlFile(doc, (dir_ / "none.xml").string(), &log));
  // The failed load is recorded in the log under the loader's name.
  EXPECT_NE(Read(dir_ / "k.log").find("DuiSystem::LoadXmlFile"), std::string::npos);

  std::ofstream(dir_ / "a.xml") << "<?xml version=\"1.0\"?><!-- c --><config a=\"x\ty\r\nz\"/>";
  ASSERT_TRUE(LoadXmlFile(doc, (dir_ / "a.xml").string(), &log));
  // The tab survives and CR LF collapses to LF, so attribute white space is not turned into
  // blanks.
  EXPECT_STREQ(doc.child("config").attribute("a").value(), "x\ty\nz");
  // The declaration and the comment are dropped, so the first child is the config element.
  EXPECT_EQ(doc.first_child().type(), pugi::node_element);  // no comment or declaration kept
}

}  // namespace
}  // namespace korvane
