/*
 * Checks the Intel HEX export: the single records built by MakeDataRecord and MakeAddressRecord,
 * the whole record sequence BuildHexText produces for a prepared CoreContext, the 24-byte
 * information block it writes into the image, and ExportHex's handling of files. The ExportImage
 * fixture fills the image with seeded random bytes and gives it a small layout. Most tests parse
 * the text again with ParseStrictHex and compare every named byte with the image. Records come in
 * area order: code, filler up to the conf area, conf, then options after an extended address
 * record, closed by the end record.
 */
#include "core/files/HexExport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "FilesTestUtil.h"
#include "support/TestChip.h"
#include "support/TempDir.h"
#include "support/WriteLimit.h"
#include "core/files/CodeFile.h"
#include "core/files/ImagePreparation.h"
#include "core/files/PcChecksums.h"

namespace korvane {
namespace {
using test::ParseStrictHex;

// Relies on the text ending in CRLF, as every record built here does; each line is taken without
// its ending.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

TEST(HexRecords, BuildTheDesignedLines) {
  const uint8_t bytes[] = {1, 2, 3, 4};
  // The checksum is the two's complement of the byte sum: 04+00+10+00+01+02+03+04 = 0x1E, and
  // 0x100 - 0x1E = 0xE2.
  EXPECT_EQ(MakeDataRecord(4, 0x0010, bytes), ":0400100001020304E2\r\n");
  EXPECT_EQ(MakeAddressRecord(0), ":020000040000FA\r\n");
  EXPECT_EQ(MakeAddressRecord(0x10000), ":020000040001F9\r\n");
  // Only the upper 16 bits go into the data field. The sum is 02+56+78+04+12+34 = 0x11A, whose low
  // byte 0x1A gives the checksum 0xE6.
  EXPECT_EQ(MakeAddressRecord(0x12345678), ":025678041234E6\r\n") << "offset field = low 16 bits";
  const uint8_t ff[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  // 10+FF+F0+00 plus sixteen FFs sums to 0x11EF, so the checksum is 0x11; this checks that the sum
  // wraps at a byte.
  EXPECT_EQ(MakeDataRecord(16, 0xFFF0, ff), ":10FFF000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF11\r\n");
}

// An image laid out like a small chip, filled with varied bytes.
struct ExportImage : testing::Test {
  CoreContext ctx;
  void SetUp() override {
    // The fixed seed makes the image bytes the same on every run.
    std::mt19937 random(7);
    for (auto& b : ctx.image.bytes) b = static_cast<uint8_t>(random());
    ctx.layout.codeStart = 0;
    ctx.layout.codeSize = 0x8000;
    ctx.layout.confStart = 0x400;
    ctx.layout.confSize = 0x200;
    ctx.layout.optionStart = 0x10000;
    ctx.layout.optionSize = 0x100;
    ctx.image.codeLength = 0x200;
    // codeLength 0x200 gives 32 code records, and optionLength 6 gives one short option record.
    ctx.image.optionLength = 6;
    ctx.chipKind = {0x1234, 0x21};
  }
  // Every byte the file names equals the image's. Code records go out
  // before the information block is put in, so where the code reaches it
  // the image as it was before the export counts.
  void ExpectFileMatchesImage(const test::StrictHex& hex, const std::vector<uint8_t>* before = nullptr) {
    ASSERT_TRUE(hex.ok) << hex.error;
    for (const auto& [address, value] : hex.bytes) {
      // The information block is 24 bytes: six big-endian words holding chip type, function type,
      // the code, conf and option checksums, and the code length.
      const bool block = address >= ImageInfoBlock::kAddress && address < ImageInfoBlock::kAddress + 24;
      const auto& image = before && block ? *before : ctx.image.bytes;
      ASSERT_EQ(value, image.at(address)) << std::hex << address;
    }
  }
};

TEST_F(ExportImage, CodeAndConfGiveTheDesignedRecordSequence) {
  const auto lines = Lines(BuildHexText(ctx, true, true));
  // The count is 1 address record, 0x200/16 = 32 code records, 32 filler records from 0x200 up to
  // confStart 0x400, 34 conf records, the 0x0001 address record, one option record and the end
  // record.
  ASSERT_EQ(lines.size(), 1 + 32 + 32 + 34 + 1 + 1 + 1u);
  EXPECT_EQ(lines[0], ":020000040000FA");
  EXPECT_EQ(lines[1].substr(0, 9), ":10000000");
  EXPECT_EQ(lines[32].substr(0, 9), ":1001F000");
  EXPECT_EQ(lines[33].substr(0, 9), ":10020000") << "filler from the end of the code";
  EXPECT_EQ(lines[64].substr(0, 9), ":1003F000");
  EXPECT_EQ(lines[65].substr(0, 9), ":10040000") << "conf part";
  EXPECT_EQ(lines[98].substr(0, 9), ":10061000") << "34 records, whatever confSize is";
  EXPECT_EQ(lines[99], ":020000040001F9");
  EXPECT_EQ(lines[100].substr(0, 9), ":06000000") << "a short last option record";
  EXPECT_EQ(lines[101], ":00000001FF");
  ExpectFileMatchesImage(ParseStrictHex(BuildHexText(ctx, true, true)));
}

TEST_F(ExportImage, ConfOnlyHoldsTheFirstLineConfRecordsAndTheEnd) {
  const auto lines = Lines(BuildHexText(ctx, false, true));
  // With the first flag off there are no code, filler or option records and no second address
  // record. Only the first address record, the conf records and the end record remain.
  ASSERT_EQ(lines.size(), 1 + 34 + 1u);
  EXPECT_EQ(lines[1].substr(0, 9), ":10040000");
  EXPECT_EQ(lines.back(), ":00000001FF");
}

TEST_F(ExportImage, NoOptionBytesLeaveTheAddressRecordAlone) {
  ctx.image.optionLength = 0;
  const auto lines = Lines(BuildHexText(ctx, true, false));
  ASSERT_EQ(lines.size(), 1 + 32 + 32 + 1 + 1u);
  // The 0x0001 address record comes right after the 32 code and 32 filler records, even though no
  // option record follows it.
  EXPECT_EQ(lines[65], ":020000040001F9");
}

TEST_F(ExportImage, InformationBlockCarriesKindsChecksumsAndCodeLength) {
  // With confStart 0xEC00, the block at 0xEE00 lies just past the 512-byte conf area but inside
  // the 544 bytes the conf records cover.
  ctx.layout.confStart = 0xEC00;
  BuildHexText(ctx, true, true);
  const uint8_t* b = ctx.image.bytes.data();
  auto be = [&](uint32_t at) {
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
  };
  EXPECT_EQ(be(0xEE00), 0x1234u);
  EXPECT_EQ(be(0xEE04), 0x21u);
  // The code CRC covers codeLength (0x200) bytes from address 0. The option CRC covers
  // optionLength (6) bytes from 0x10000.
  EXPECT_EQ(be(0xEE08), test::BitwiseCrc(b, 0x200));
  EXPECT_EQ(be(0xEE10), 0x200u);
  EXPECT_EQ(be(0xEE14), test::BitwiseCrc(b + 0x10000, 6));
  // The conf checksum was taken before the block went in.
  EXPECT_EQ(be(0xEE0C), test::BitwiseCrc(b + 0xEC00, 0x200)) << "block lies outside a 512-byte conf area";
  // The last two conf records carry the block.
  const auto lines = Lines(BuildHexText(ctx, false, true));
  // In the conf-only text this is the 33rd conf record, at 0xEC00 + 32 × 16 = 0xEE00. It opens
  // with chipType 0x1234 as a big-endian word.
  EXPECT_EQ(lines[33].substr(0, 9 + 8), ":10EE0000" + std::string("00001234"));
}

// With a code area that does not start at 0 the two code checksums part:
// the PC's (the checksum list, the comparison) starts at codeStart, the
// information block's at address 0, which is what the programmer checks
// the exported file against.
TEST_F(ExportImage, CodeAwayFromZeroKeepsEachCodeChecksumToItsOwnStart) {
  ctx.layout.codeStart = 0x100;
  ctx.layout.confStart = 0xEC00;
  const uint8_t* b = ctx.image.bytes.data();
  ASSERT_NE(test::BitwiseCrc(b, 0x200), test::BitwiseCrc(b + 0x100, 0x200)) << "the test needs them apart";
  EXPECT_EQ(ComputePcChecksums(ctx).code, test::BitwiseCrc(b + 0x100, 0x200));
  BuildHexText(ctx, true, true);
  const uint32_t block = uint32_t{b[0xEE08]} << 24 | uint32_t{b[0xEE09]} << 16 | uint32_t{b[0xEE0A]} << 8 | b[0xEE0B];
  EXPECT_EQ(block, test::BitwiseCrc(b, 0x200));
}

TEST_F(ExportImage, CodeBeyond64KiBGetsExtendedAddressRecordsInsteadOfWrapping) {
  ctx.layout.codeSize = 0x40000;
  // 0x10200 bytes of code cross 0x10000, so an extended address record is needed to reach
  // 0x10000–0x101FF.
  ctx.image.codeLength = 0x10200;
  ctx.layout.confStart = 0x20000;
  ctx.layout.optionStart = 0x30000;
  const std::vector<uint8_t> before = ctx.image.bytes;
  const auto hex = ParseStrictHex(BuildHexText(ctx, true, true));
  ExpectFileMatchesImage(hex, &before);
  // Code plus filler runs from 0 up to confStart 0x20000 with no gap. 0x20000 + 543 is the last of
  // the 34 × 16 = 544 conf bytes, and 0x30005 is the sixth option byte.
  for (uint32_t a = 0; a < 0x20000; ++a) ASSERT_TRUE(hex.bytes.count(a)) << std::hex << a;
  EXPECT_TRUE(hex.bytes.count(0x20000 + 543));
  EXPECT_TRUE(hex.bytes.count(0x30005));
}

TEST_F(ExportImage, ConfAbove64KiBEndsTheFillerAtConfStart) {
  ctx.layout.confStart = 0x18000;
  ctx.layout.optionStart = 0x20000;
  const std::vector<uint8_t> before = ctx.image.bytes;
  const auto hex = ParseStrictHex(BuildHexText(ctx, true, true));
  ExpectFileMatchesImage(hex, &before);
  EXPECT_EQ(hex.bytes.rbegin()->first, 0x20005u);
  // That is 0x18000 code-and-filler bytes, 544 conf bytes and 6 option bytes, none of them
  // overlapping.
  EXPECT_EQ(hex.bytes.size(), 0x18000u + 544 + 6);
}

TEST_F(ExportImage, AreasAtTheImageEndStopAtIt) {
  ctx.layout.confStart = kImageSize - 0x100;
  ctx.layout.confSize = 0x100;
  ctx.layout.optionStart = kImageSize - 2;
  ctx.layout.optionSize = 2;
  ctx.image.optionLength = 2;
  ctx.image.codeLength = 0;
  const auto hex = ParseStrictHex(BuildHexText(ctx, false, true));
  ExpectFileMatchesImage(hex);
  // The conf records cover only the 0x100 bytes up to kImageSize instead of the usual 544. With
  // the first flag off, no option bytes are written.
  EXPECT_EQ(hex.bytes.size(), 0x100u);
}

TEST_F(ExportImage, AnyLayoutTheLoaderCanProduceGivesWellFormedRecords) {
  std::mt19937 random(3);
  const std::vector<uint8_t> before = ctx.image.bytes;
  for (int round = 0; round < 6; ++round) {
    ctx.image.bytes = before;
    auto area = [&](uint32_t& start, uint32_t& size) {
      // start lies in [0, kImageSize] and size is at most kImageSize - start, so every area ends
      // inside the image.
      start = static_cast<uint32_t>(random() % (kImageSize + 1));
      size = static_cast<uint32_t>(random() % (kImageSize - start + 1));
    };
    area(ctx.layout.codeStart, ctx.layout.codeSize);
    area(ctx.layout.confStart, ctx.layout.confSize);
    area(ctx.layout.optionStart, ctx.layout.optionSize);
    ctx.layout.codeStart &= ~0xFu;  // code and option areas start on record boundaries in practice
    // This rounds down to a 64 KiB boundary; for example, 0x12345 becomes 0x10000.
    ctx.layout.optionStart &= 0xFFFF0000u;
    // These are whole 0x200 units, like the rounded codeLength the loader sets, up to 0x7FF ×
    // 0x200.
    ctx.image.codeLength = static_cast<uint32_t>(random() % 0x800) * 0x200;
    ctx.image.optionLength = static_cast<uint32_t>(random() % 0x300);
    // Areas may overlap, and then so do their records.
    const auto hex = ParseStrictHex(BuildHexText(ctx, round % 3 != 1, round % 3 != 2), true);
    ASSERT_TRUE(hex.ok) << hex.error << " in round " << round;
  }
}

// Reads the exported file back with two independent HEX readers.
TEST_F(ExportImage, OtherReadersSeeTheImageAtEveryExportedAddress) {
  test::TempDir dir;
  ctx.layout.confStart = 0xEC00;
  const std::string hexPath = dir / "out.hex";
  test::WriteText(hexPath, BuildHexText(ctx, true, true));
  const auto ours = ParseStrictHex(test::ReadText(hexPath));
  ExpectFileMatchesImage(ours);

  // srec_cat yields a flat byte string indexed by address, so each exported byte must sit at its
  // own offset.
  const std::string data = test::ReadWithSrecCat(hexPath, dir.Path());
  ASSERT_FALSE(data.empty()) << "srec_cat (package srecord) could not read " << hexPath;
  for (const auto& [address, value] : ours.bytes) {
    ASSERT_LT(address, data.size());
    ASSERT_EQ(static_cast<uint8_t>(data[address]), value) << std::hex << address;
  }
  std::map<uint32_t, uint8_t> theirs;
  ASSERT_TRUE(test::ReadWithIntelHex(hexPath, dir.Path(), theirs)) << "python3-intelhex is not installed";
  // The map comparison also fails if either reader finds an address the other does not.
  EXPECT_EQ(theirs, ours.bytes);
}

class ExportFile : public testing::Test, public test::Installation {};

TEST_F(ExportFile, WritesThePreparedImageAndReportsSuccess) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  const std::string out = dir / "out.hex";
  // A long existing file checks that the export replaces it wholly; leftover 'x' bytes would make
  // the strict parse fail.
  test::WriteText(out, std::string(100000, 'x'));
  ASSERT_TRUE(ExportHex(desc, true, true, GetCodeFilePath(desc), out));
  ASSERT_EQ(box.shown.size(), 1u);
  EXPECT_EQ(box.shown[0].text, "Exported");
  const auto hex = ParseStrictHex(test::ReadText(out));
  ASSERT_TRUE(hex.ok) << hex.error;
  EXPECT_EQ(hex.bytes.at(0x01), 0x11);
  EXPECT_EQ(hex.bytes.at(0xEC00), 5) << "the item's value";
  EXPECT_EQ(hex.bytes.at(0x10002), 0xA5);
}

TEST_F(ExportFile, ReportsWhatCannotBeWrittenOrLoaded) {
  // With no description loaded and an empty code path, the export stops before writing anything.
  EXPECT_FALSE(ExportHex(desc, true, true, "", dir / "x.hex"));
  EXPECT_EQ(box.shown.back().text, "Open or create a project first");
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  EXPECT_FALSE(ExportHex(desc, true, true, dir / "none.hex", dir / "x.hex"));
  EXPECT_EQ(box.shown.back().text, "Cannot read " + (dir / "none.hex") + ": not found");
  // A failed load leaves no output file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.hex"));
  // With the first flag off no code path is needed, so the only failure left is the missing
  // folder.
  EXPECT_FALSE(ExportHex(desc, false, true, "", dir / "no/such/folder.hex"));
  EXPECT_EQ(box.shown.back().text, "Cannot write " + (dir / "no/such/folder.hex"));
}

// A full disk half-way through, or a target the rename cannot replace: the
// failure is shown with the path and the HEX file that was there stays whole.
TEST_F(ExportFile, AnInterruptedExportKeepsTheOldFile) {
  ASSERT_TRUE(desc.NewDescription("TCHIP", "PB1", nullptr));
  const std::string out = dir / "out.hex";
  const std::string old = ":020000040000FA\r\n:00000001FF\r\n";
  test::WriteText(out, old);
  {
    // Writes are capped at 1000 bytes inside this block, less than the export needs, so it fails
    // part-way through.
    test::ScopedWriteLimit full(1000);
    EXPECT_FALSE(ExportHex(desc, true, true, GetCodeFilePath(desc), out));
  }
  EXPECT_EQ(box.shown.back().text, "Cannot write " + out);
  EXPECT_EQ(test::ReadText(out), old);
  // The rename cannot replace a directory that holds a child at the target path, so the directory
  // survives unchanged.
  std::filesystem::create_directories(dir / "taken.hex/x");
  EXPECT_FALSE(ExportHex(desc, true, true, GetCodeFilePath(desc), dir / "taken.hex"));
  EXPECT_EQ(box.shown.back().text, "Cannot write " + (dir / "taken.hex"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "taken.hex/x"));
}

}  // namespace
}  // namespace korvane
