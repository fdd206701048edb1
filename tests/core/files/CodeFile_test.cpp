/*
 * Exercises the code-file helpers against the installed test chip TCHIP: where a description's
 * code file is looked up, copying it beside a new project without overwriting, and loading it into
 * ctx.image with its patches and option complements. Each test starts from the Installation
 * fixture, which supplies desc, ctx, dir, box and Chips(). Most tests first create a description
 * with NewDescription, since both the lookup and the load read it.
 */
#include "core/files/CodeFile.h"

#include <gtest/gtest.h>

#include "support/TestChip.h"
#include "support/TempDir.h"

namespace korvane {
namespace {
using test::Installation;

class CodeFileTest : public testing::Test, public Installation {};

TEST_F(CodeFileTest, PathIsEmptyWithoutADescription) { EXPECT_EQ(GetCodeFilePath(desc), ""); }

// With no project path the installed file is used. Once a project is opened, its own stem plus
// .hex wins, but only after that file exists.
TEST_F(CodeFileTest, PathPrefersTheProjectsOwnFileOverTheInstalledOne) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  EXPECT_EQ(GetCodeFilePath(desc), Chips() + "TCHIP.hex");

  const std::string project = dir / "work/a.xml";
  test::WriteText(project, test::kTestChipXml);
  ASSERT_TRUE(desc.OpenDescription(project, nullptr));
  EXPECT_EQ(GetCodeFilePath(desc), Chips() + "TCHIP.hex") << "no a.hex yet";
  test::WriteText(dir / "work/a.hex", "");
  EXPECT_EQ(GetCodeFilePath(desc), dir / "work/a.hex");
}

TEST_F(CodeFileTest, CopyBesideNeverOverwrites) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  // The copy goes to the project's stem with .hex, here p/new.hex, and fails while its folder is
  // missing. When keep.hex is already there, the call still reports success and leaves that file
  // as it was.
  EXPECT_FALSE(CopyCodeFileBeside(desc, dir / "p/new.xml")) << "no such folder yet";
  std::filesystem::create_directories(dir / "p");
  EXPECT_TRUE(CopyCodeFileBeside(desc, dir / "p/new.xml"));
  EXPECT_EQ(test::ReadText(dir / "p/new.hex"), test::kTestChipHex);
  test::WriteText(dir / "p/keep.hex", "mine");
  EXPECT_TRUE(CopyCodeFileBeside(desc, dir / "p/keep.xml"));
  EXPECT_EQ(test::ReadText(dir / "p/keep.hex"), "mine");
}

TEST_F(CodeFileTest, LoadSetsLengthsAndAppliesPatchesAndComplements) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  ASSERT_TRUE(LoadCodeFile(ctx, Chips() + "TCHIP.hex", true));
  const auto& b = ctx.image.bytes;
  EXPECT_EQ(ctx.image.codeLength, 0x200u);  // 0x20 bytes of data, whole pages
  EXPECT_EQ(ctx.image.optionLength, 8u);    // up to the last option byte written
  EXPECT_EQ(b[0x01], 0x11);
  EXPECT_EQ(b[0x1F], 0x00);
  EXPECT_EQ(b[0x20], 0xAF) << "20(4:7)=A over 0xFF";
  EXPECT_EQ(b[0x21], 0x5A);
  EXPECT_EQ(b[0x40], 0xFF);
  // Option words: bytes 2 and 3 complement bytes 0 and 1.
  EXPECT_EQ(b[0x10002], 0xA5);
  EXPECT_EQ(b[0x10003], 0xC3);
  // 0xFE and 0xFD are the complements of 0x01 and 0x02, so bytes 0x10004 and 0x10005 hold those.
  // optionLength 8 ends just after 0x10007.
  EXPECT_EQ(b[0x10006], 0xFE);
  EXPECT_EQ(b[0x10007], 0xFD);
  EXPECT_TRUE(box.shown.empty());
}

TEST_F(CodeFileTest, FailuresAreShownOnlyWithNotify) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  EXPECT_FALSE(LoadCodeFile(ctx, dir / "missing.hex", false));
  EXPECT_TRUE(box.shown.empty());
  EXPECT_FALSE(LoadCodeFile(ctx, dir / "missing.hex", true));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Cannot read " + (dir / "missing.hex") + ": not found");
  EXPECT_EQ(box.shown[0].type, unsigned{MB_OK | MB_ICONERROR});

  EXPECT_FALSE(LoadCodeFile(ctx, dir.Path(), true)) << "a folder is not a code file";
  EXPECT_EQ(box.shown.back().text, "Cannot read " + dir.Path() + ": not a file");

  const std::string big = dir / "big.hex";
  // kMaxCodeFileSize + 1 newlines is one byte over the limit and is refused. A file of exactly the
  // limit, all blank lines, still loads.
  test::WriteText(big, std::string(kMaxCodeFileSize + 1, '\n'));
  EXPECT_FALSE(LoadCodeFile(ctx, big, true));
  EXPECT_EQ(box.shown.back().text, "Too long: " + big);
  test::WriteText(big, std::string(kMaxCodeFileSize, '\n'));
  EXPECT_TRUE(LoadCodeFile(ctx, big, true)) << "exactly the limit is read";
}

}  // namespace
}  // namespace korvane
