/*
 * Tests how ChipDescription loads chip description XML into a ConfigItem tree and the CoreContext
 * layout: opening a project file, creating one from an installed chip by name, copying into
 * another context, and clearing. The fixture wires a CoreContext to a small language table, a
 * recording message box and a temporary base folder, so each failure is checked by its exact
 * message text. Opening picks the function element named by select, reads its attributes into
 * ctx.chipKind and ctx.layout, builds the item tree and fills the view through a FakeTree. Further
 * tests cover refusal messages, size and nesting limits, and clamping of areas.
 */
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/model/ChipDescription.h"
#include "core/model/CoreContext.h"
#include "core/text/LanguageTable.h"
#include "support/RecordingMessageBox.h"
#include "support/FakeTree.h"
#include "support/TempDir.h"

namespace korvane {
namespace {
using test::FakeTree;
using test::RecordingMessageBox;
using test::TempDir;

class ChipDescriptionTest : public ::testing::Test {
 protected:
  // The table provides only the keys these tests need, each with %s for the path. NewDescription
  // looks up installed chips under baseDir, as in xml/orvik/chips/KV9.xml.
  ChipDescriptionTest() : desc(ctx) {
    ctx.language.LoadFromXml(
        R"~(<language name="t"><text key="ReadFileError">cannot read %s</text><text key="FileNotFoundError">not found %s</text>
        <text key="MessageBoxTitle">T</text></language>)~");
    ctx.messageBox = &box;
    ctx.baseDir = dir.Path() + "/";
  }
  TempDir dir;
  CoreContext ctx;
  RecordingMessageBox box;
  ChipDescription desc;
};

// There are two functions, A and B, and select names B. B gives codeStart with no end, a conf
// range, an option range written with 0X, and a defaultValues string with an empty entry. A's
// codeEnd uses an H suffix.
const char* kTwoFunctions = R"~(<?xml version="1.0"?>
<config name="KV1" caption="" descript="demo chip" select="B">
  <A chipType="0x11" funcType="1" fill="0x1FF" codeEnd="7FFFH" confStart="0x100"><item name="a1" edit="1"/></A>
  <B chipType="0x22" funcType="3" fill="0xAA" codeStart="0x100" confStart="0xEC00" confEnd="0xEDFF"
     optionStart="0X10000" optionEnd="0x1000F" defaultValues="10=5A,,12(0:3)=7">
    <item name="g" caption="Group"><item name="b1" edit="1"/><item name="hidden" visible="0"><item name="under"/></item>
      <item name="s" setable="1"><item name="s1"/></item></item>
  </B>
</config>)~";

TEST_F(ChipDescriptionTest, OpenUsesTheSelectedFunctionAndPublishesItsLayout) {
  FakeTree tree;
  int refreshed = 0;
  // Counts only the refreshes passed the new root; exactly one is expected.
  ctx.refreshTree = [&](ConfigItem& r) { refreshed += &r == desc.root.get(); };
  ASSERT_TRUE(desc.OpenDescription(dir.File("p.xml", kTwoFunctions), &tree));
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(desc.functionName, "B");
  EXPECT_EQ(desc.chipName, "KV1");
  EXPECT_EQ(desc.modified, 0);
  EXPECT_EQ(desc.checksumDirty, 1);
  EXPECT_EQ(desc.loaded, 1);
  EXPECT_EQ(desc.path, dir.Path("p.xml"));
  EXPECT_EQ(ctx.chipKind.chipType, 0x22u);
  EXPECT_EQ(ctx.chipKind.funcType, 3u);
  EXPECT_EQ(ctx.layout.fill, 0xAA);
  EXPECT_EQ(ctx.layout.codeStart, 0x100u);
  EXPECT_EQ(ctx.layout.codeSize, 0x100u);  // default end 0x1FF
  EXPECT_EQ(ctx.layout.confStart, 0xEC00u);
  // 0xEDFF - 0xEC00 + 1 = 0x200, and the option range 0x10000..0x1000F gives 0x10.
  EXPECT_EQ(ctx.layout.confSize, 0x200u);
  EXPECT_EQ(ctx.layout.optionStart, 0x10000u);
  EXPECT_EQ(ctx.layout.optionSize, 0x10u);
  EXPECT_EQ(ctx.layout.defaultValues, "10=5A,,12(0:3)=7");
  ConfigItem& root = *desc.root;
  EXPECT_EQ(root.caption, "KV1");  // empty caption shows the name
  EXPECT_EQ(root.descript, "demo chip");
  EXPECT_EQ(root.depth, 0);
  EXPECT_EQ(root.root, &root);
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0]->depth, 1);
  EXPECT_EQ(root.children[0]->element.name(), std::string("B"));
  // The tree: root, function (no name, so no caption), group, b1, setable s
  // without its child; hidden items absent.
  std::vector<std::string> texts;
  for (const auto& n : tree.nodes) texts.push_back(n.text);
  ASSERT_EQ(texts, (std::vector<std::string>{"KV1", "", "Group", "b1", "s"}));
  EXPECT_TRUE(tree.Find("KV1")->expanded);
  EXPECT_TRUE(tree.nodes[1].expanded);         // depth 1
  EXPECT_FALSE(tree.Find("Group")->expanded);  // depth 2
  // b1's parent is node index 2, the Group node.
  EXPECT_EQ(tree.Find("b1")->parent, 2);
  EXPECT_EQ(tree.Find("KV1")->data, desc.root.get());
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(ChipDescriptionTest, OpenFallsBackToTheFirstFunctionAndDefaults) {
  struct Case {
    const char* select;
  } cases[] = {{""}, {" select=\"NOPE\""}};
  for (const Case& c : cases) {
    const std::string xml = std::string("<config name=\"K\"") + c.select +
                            "><First/><Second chipType=\"5\"/></config>";
    ASSERT_TRUE(desc.OpenDescription(dir.File("f.xml", xml), nullptr));
    EXPECT_EQ(desc.functionName, "First");
    EXPECT_EQ(ctx.chipKind.chipType, 0u);
    EXPECT_EQ(ctx.layout.codeStart, 0u);
    EXPECT_EQ(ctx.layout.codeSize, 0x200u);
    EXPECT_EQ(ctx.layout.confSize, 0x200u);
    EXPECT_EQ(ctx.layout.optionSize, 0x200u);
  }
}

// Every file that cannot be used is refused with why, in the user's words:
// where the XML stops being well-formed and what is wrong there, or what
// the file is instead of a description.
TEST_F(ChipDescriptionTest, OpenSaysWhyAFileCannotBeUsed) {
  ctx.language = LanguageTable::Embedded("en-us");
  const std::string missing = dir.Path("missing.xml");
  struct Case {
    std::string file;
    std::string text;
  };
  // Each case fails for its own reason: a missing file, a missing folder, a directory, three kinds
  // of malformed XML, an empty file, a wrong root element, and a config with no function element.
  const Case cases[] = {
      {missing, "Cannot read the file " + missing + ": file not found."},
      {dir.Path("no/such/folder.xml"), "Cannot read the file " + dir.Path("no/such/folder.xml") + ": file not found."},
      {dir.Path(), "Cannot read the file " + dir.Path() + ": it is not a regular file."},
      {dir.File("bad.xml", "<config name=\"x\">\n  <A>\n    <item name=\"a\" edit=/>\n  </A>\n</config>\n"),
       "Cannot read the file " + dir.Path("bad.xml") + ": not well-formed XML at line 3, column 25: a bad attribute."},
      {dir.File("open.xml", "<config name=\"x\"><A></config>"),
       "Cannot read the file " + dir.Path("open.xml") +
           ": not well-formed XML at line 1, column 23: an end tag that does not close the open element."},
      // Columns count characters, not bytes.
      {dir.File("wide.xml", "<config caption=\"\xE5\x85\x85\xE7\x94\xB5\"><A><</A></config>"),
       "Cannot read the file " + dir.Path("wide.xml") + ": not well-formed XML at line 1, column 26: an unrecognised tag."},
      {dir.File("empty.xml", ""),
       "Cannot read the file " + dir.Path("empty.xml") + ": not well-formed XML at line 1, column 1: no root element."},
      {dir.File("noconfig.xml", "<other/>"),
       "Cannot read the file " + dir.Path("noconfig.xml") +
           ": not a chip description (root element <other>, expected <config>)."},
      {dir.File("nochild.xml", "<config name=\"x\">just text</config>"),
       "Cannot read the file " + dir.Path("nochild.xml") +
           ": not a chip description (its <config> element holds no function element)."},
  };
  ctx.layout.codeStart = 0x1234;  // a failed load keeps the last layout
  for (const Case& c : cases) {
    box.shown.clear();
    EXPECT_FALSE(desc.OpenDescription(c.file, nullptr)) << c.file;
    ASSERT_EQ(box.shown.size(), 1u) << c.file;
    EXPECT_EQ(box.shown[0].text, c.text);
    // The title comes from the embedded table, not the fixture's T.
    EXPECT_EQ(box.shown[0].caption, "Korvane");
    EXPECT_EQ(box.shown[0].type, MB_OK | MB_ICONERROR);
    // A refused file leaves no root and no tree.
    EXPECT_EQ(desc.root, nullptr);
    EXPECT_FALSE(desc.HasTree());
    EXPECT_EQ(ctx.layout.codeStart, 0x1234u);
  }
  // The same reasons in the other language.
  ctx.language = LanguageTable::Embedded("zh-cn");
  box.shown.clear();
  EXPECT_FALSE(desc.OpenDescription(missing, nullptr));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "无法读取文件 " + missing + "：文件不存在。");
}

// A file its mode shuts the reader out of. Root reads every file whatever
// its mode, so as root the load runs in a child that has become nobody
// (for whom the folder above is closed as well: denied all the same).
TEST_F(ChipDescriptionTest, OpenSaysWhenReadingIsNotPermitted) {
  const std::string file = dir.File("secret.xml", kTwoFunctions);
  // Mode 0 takes away every permission on the file.
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  // The child does the load and reports through the pipe. It writes the message text, then exits
  // with 0 when the file is refused, 1 when it opened, and 2 when it could not drop root.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    // Supplementary groups are dropped first, then the gid before the uid, because after setuid
    // the process could no longer change its gid.
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    CoreContext own;
    own.language = LanguageTable::Embedded("en-us");
    RecordingMessageBox shown;
    own.messageBox = &shown;
    ChipDescription d(own);
    const bool opened = d.OpenDescription(file, nullptr);
    const std::string text = shown.shown.empty() ? std::string() : shown.shown[0].text;
    // The write's result is not checked; the parent compares the text it reads.
    [[maybe_unused]] const ssize_t n = ::write(channel[1], text.data(), text.size());
    ::_exit(opened ? 1 : 0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[512];
  // The parent closed its own write end, so read returns end of file once the child's end closes
  // at _exit.
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was read";
  EXPECT_EQ(text, "Cannot read the file " + file + ": permission denied.");
}

// Files past the loader's limits are refused with a message naming the
// limit, in bounded time and memory: a 100 MB file is never read, and a
// nesting 100 000 deep never reaches the recursive item code.
TEST_F(ChipDescriptionTest, OpenRefusesFilesBeyondTheLimitsWithTheirOwnMessage) {
  ctx.language.LoadFromXml(R"~(<language name="t"><text key="MessageBoxTitle">T</text>
    <text key="DescriptionTooLargeError">too large %s</text><text key="DescriptionTooDeepError">too deep %s</text>
    </language>)~");
  auto nested = [](int depth) {
    // nested(n) gives config, F and n - 2 items, so n elements deep; nested(kMaxXmlDepth + 1) is
    // one level past the limit.
    std::string text = "<config name=\"x\"><F>";
    for (int i = 2; i < depth; ++i) text += "<item name=\"i\">";
    for (int i = 2; i < depth; ++i) text += "</item>";
    return text + "</F></config>";
  };
  const std::string huge = dir.Path("huge.xml");
  {
    std::ofstream(huge) << "<config name=\"x\"><F><item name=\"a\"/>";
  }
  // Only the size grows. The 100 MB file must be refused by its size before anything is read.
  std::filesystem::resize_file(huge, 100'000'000);  // sparse: nothing is written
  // 40 spaces fewer than the limit plus the 30-character document makes kMaxXmlFileSize - 10
  // bytes, which must open.
  const std::string atLimit = dir.File("limit.xml", std::string(kMaxXmlFileSize - 40, ' ') + "<config name=\"x\"><F/></config>");

  struct rusage before {};
  ::getrusage(RUSAGE_SELF, &before);
  const std::pair<std::string, std::string> refused[] = {
      {huge, "too large " + huge},
      {dir.File("deep.xml", nested(100'000)), "too deep " + dir.Path("deep.xml")},
      {dir.File("deeper.xml", nested(kMaxXmlDepth + 1)), "too deep " + dir.Path("deeper.xml")},
  };
  for (const auto& [file, message] : refused) {
    box.shown.clear();
    EXPECT_FALSE(desc.OpenDescription(file, nullptr)) << file;
    ASSERT_EQ(box.shown.size(), 1u) << file;
    EXPECT_EQ(box.shown[0].text, message);
    EXPECT_EQ(desc.root, nullptr);
    EXPECT_EQ(desc.document.first_child(), pugi::xml_node());
  }
  struct rusage after {};
  ::getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is in KiB on Linux, so the peak may grow by less than 64 MiB across the three
  // refusals.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";

  ASSERT_TRUE(desc.OpenDescription(dir.File("deepest.xml", nested(kMaxXmlDepth)), nullptr));
  const ConfigItem* item = desc.root.get();
  int depth = 0;
  while (!item->children.empty()) item = item->children[0].get(), ++depth;
  EXPECT_EQ(depth, kMaxXmlDepth - 1);  // the function and the items below config
  EXPECT_TRUE(desc.OpenDescription(atLimit, nullptr));
}

TEST(XmlLoader, MeasuresNestingWithoutRecursion) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string("<a><b><c/>text</b><d><e><f/></e></d><!-- x --></a>"));
  // a, d, e, f is the deepest chain, at 4; text and comment nodes do not count.
  EXPECT_EQ(ElementDepth(doc, 100), 4);
  EXPECT_EQ(ElementDepth(doc.child("a"), 100), 3);
  // With limit 2 the count stops at 3, one past the limit, instead of going on to 4.
  EXPECT_EQ(ElementDepth(doc, 2), 3);  // stops once past the limit
  EXPECT_EQ(ElementDepth(pugi::xml_document(), 10), 0);
}

TEST_F(ChipDescriptionTest, NewLoadsTheInstalledChipByName) {
  dir.File("xml/orvik/chips/KV9.xml", kTwoFunctions);
  // Reads KV9.xml from the chips folder and takes function A. Its fill gives 0xFF, codeEnd 7FFFH
  // gives 0x8000 bytes from 0, and confStart 0x100 with no end gives 0x100 bytes.
  ASSERT_TRUE(desc.NewDescription("KV9", "A", nullptr));
  EXPECT_EQ(desc.functionName, "A");
  EXPECT_EQ(desc.chipName, "KV9");  // the name asked for, not config's
  EXPECT_EQ(desc.path, "");
  EXPECT_EQ(ctx.layout.fill, 0xFF);
  EXPECT_EQ(ctx.layout.codeSize, 0x8000u);
  EXPECT_EQ(ctx.layout.confStart, 0x100u);
  EXPECT_EQ(ctx.layout.confSize, 0x100u);
  ASSERT_NE(desc.root, nullptr);

  // A function the file lacks: loaded, no tree.
  ASSERT_TRUE(desc.NewDescription("KV9", "Z", nullptr));
  EXPECT_EQ(desc.root, nullptr);
  EXPECT_EQ(desc.functionName, "Z");
  EXPECT_FALSE(desc.HasTree());
  EXPECT_TRUE(box.shown.empty());

  // Of the three calls, only the unknown chip shows a message: the not-found text with the full
  // path.
  EXPECT_FALSE(desc.NewDescription("NOCHIP", "A", nullptr));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "not found " + ctx.ChipsDir() + "NOCHIP.xml");
}

TEST_F(ChipDescriptionTest, ACopyIsTheProjectAsLoadedInAContextOfItsOwn) {
  ASSERT_TRUE(desc.OpenDescription(dir.File("p.xml", kTwoFunctions), nullptr));
  FindItem(nullptr, desc.root.get(), "b1")->element.append_attribute("value") = "7";
  CoreContext other;
  ChipDescription copy(other);
  // LoadCopyOf fills the copy's own context, other, with B's kind and layout, since B is desc's
  // function.
  ASSERT_TRUE(copy.LoadCopyOf(desc));
  EXPECT_EQ(copy.functionName, "B") << "the function in use, not the first";
  EXPECT_EQ(copy.chipName, "KV1");
  EXPECT_EQ(copy.path, desc.path);
  EXPECT_EQ(other.chipKind.chipType, 0x22u);
  EXPECT_EQ(other.layout.confStart, 0xEC00u);
  ConfigItem* b1 = FindItem(nullptr, copy.root.get(), "b1");
  ASSERT_NE(b1, nullptr);
  EXPECT_EQ(b1->value, "7") << "the values the project's document holds";
  // Changing the copy's value and attribute must leave desc's document at 7.
  b1->value = "8";
  b1->element.attribute("value") = "8";
  EXPECT_EQ(desc.document.child("config").child("B").child("item").child("item").attribute("value").as_string(),
            std::string("7"))
      << "the copy's document is its own";
  ChipDescription nothing(other);
  // A description with nothing loaded cannot be copied.
  EXPECT_FALSE(nothing.LoadCopyOf(ChipDescription(ctx)));
}

TEST_F(ChipDescriptionTest, ClearDropsEverything) {
  ASSERT_TRUE(desc.OpenDescription(dir.File("p.xml", kTwoFunctions), nullptr));
  desc.currentItem = desc.root.get();
  desc.modified = 1;
  // Clearing resets the flags, names, path, current item and document together.
  desc.ClearDescription();
  EXPECT_EQ(desc.root, nullptr);
  EXPECT_EQ(desc.currentItem, nullptr);
  EXPECT_EQ(desc.loaded, 0);
  EXPECT_EQ(desc.modified, 0);
  EXPECT_EQ(desc.checksumDirty, 0);
  EXPECT_TRUE(desc.chipName.empty() && desc.functionName.empty() && desc.path.empty());
  EXPECT_FALSE(desc.document.first_child());
}

TEST_F(ChipDescriptionTest, AreasOutsideTheImageAreClamped) {
  struct Case {
    const char* attrs;
    uint32_t start, size;
  } cases[] = {
      {R"~(codeStart="0x4FFF00" codeEnd="0x600000")~", 0x4FFF00, 0x100},  // reaches beyond the image
      {R"~(codeStart="0x300")~", 0x300, 0},                                // end below start
      {R"~(codeStart="0x900000" codeEnd="0x900010")~", 0x500000, 0},       // starts beyond
      {R"~(codeStart="0xFFFFFFFF" codeEnd="0xFFFFFFFF")~", 0x500000, 0},
      {R"~(codeEnd="-5")~", 0, 0x500000},  // an end read as 0xFFFFFFFB: the whole image
  };
  // The expected values put the image end at 0x500000. For example, 0x4FFF00 to 0x600000 keeps
  // 0x500000 - 0x4FFF00 = 0x100 bytes, and a start beyond the end moves to 0x500000 with size 0.
  for (const Case& c : cases) {
    const std::string xml = std::string("<config name=\"K\"><A ") + c.attrs + "/></config>";
    ASSERT_TRUE(desc.OpenDescription(dir.File("c.xml", xml), nullptr)) << c.attrs;
    EXPECT_EQ(ctx.layout.codeStart, c.start) << c.attrs;
    EXPECT_EQ(ctx.layout.codeSize, c.size) << c.attrs;
  }
}

TEST(AddTreeItems, SkipsNothingForTheRootAndRespectsVisibleAndSetable) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(R"~(<F><item name="a" visible="0"><item name="a1"/></item><item name="b"/></F>)~"));
  ConfigItem root;
  root.root = &root;
  root.visible = 0;  // ignored for the root
  root.setable = 1;
  root.caption = "R";
  // ParseItem builds F's subtree from the XML under the hand-made root.
  root.children.push_back(ParseItem(doc.first_child(), &root));
  root.children[0]->caption = "F";
  FakeTree tree;
  // The hidden a and its child a1 are skipped, and the null root on the next call adds nothing, so
  // only R, F and b appear.
  AddTreeItems(&root, nullptr, tree);
  AddTreeItems(nullptr, nullptr, tree);
  std::vector<std::string> texts;
  for (const auto& n : tree.nodes) texts.push_back(n.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"R", "F", "b"}));
}

}  // namespace
}  // namespace korvane
