/*
 * Turns the programmer's version bytes and information record into labelled text, with each label
 * looked up by key through the core context. The Line builders return plain strings. The Show
 * functions log each built line in list order, so the builders never touch the log themselves.
 */
#include "link/DeviceInfoLines.h"

#include "core/text/TextFormat.h"
#include "link/LinkReport.h"

namespace korvane {

namespace {

using R = DeviceInfoRecord;

std::string VersionLine(const CoreContext& core, const char* key, uint8_t v) {
  // A version byte holds the major number in its high nibble and the minor in its low one: 0x23
  // gives "2.3", and 0x1A gives "1.10".
  return StrFormat(" %s:%d.%d", core.LookupText(key).c_str(), v >> 4, v & 0x0F);
}

std::string HexLine(const CoreContext& core, const char* key, uint32_t v) {
  return StrFormat(" %s:0x%08X", core.LookupText(key).c_str(), v);
}

std::string FuncLine(const CoreContext& core, uint32_t v) {
  return StrFormat(" %s:0x%08X (%s)", core.LookupText("FUNC_TYPE_ID").c_str(), v, DeviceKindName(v));
}

std::string SizeLine(const CoreContext& core, const char* key, uint32_t v) {
  // Sizes are also shown in kibibytes with one decimal: 0x00001800 (6144) gives "(6.0 K)".
  return StrFormat(" %s:0x%08X (%.1f K)", core.LookupText(key).c_str(), v, v / 1024.0);
}

}  // namespace

// This order is the log order; ChipMismatchLines reuses the chip, function and size lines from
// this list.
std::vector<std::string> DeviceInfoLines(const CoreContext& core, const uint8_t version[2], const R& record) {
  return {
      VersionLine(core, "SOFTWARE_VERSION", version[0]),
      VersionLine(core, "HARDWARE_VERSION", version[1]),
      HexLine(core, "CHIP_TYPE_ID", record.field[R::ChipType]),
      FuncLine(core, record.field[R::FuncType]),
      HexLine(core, "DATA_CHECKSUM", record.field[R::ConfChecksum]),
      HexLine(core, "PROG_CHECKSUM", record.field[R::CodeChecksum]),
      HexLine(core, "OPTION_CHECKSUM", record.field[R::OptionChecksum]),
      SizeLine(core, "ConfAreaSize", record.field[R::ConfLength]),
      SizeLine(core, "CodeAreaSize", record.field[R::CodeLength]),
      SizeLine(core, "ConfOptionSize", record.field[R::OptionLength]),
  };
}

std::vector<std::string> ChipMismatchLines(const CoreContext& core, const R& record) {
  return {
      HexLine(core, "CHIP_TYPE_ID", record.field[R::ChipType]),
      FuncLine(core, record.field[R::FuncType]),
      SizeLine(core, "ConfAreaSize", record.field[R::ConfLength]),
      SizeLine(core, "CodeAreaSize", record.field[R::CodeLength]),
      SizeLine(core, "ConfOptionSize", record.field[R::OptionLength]),
  };
}

std::string ChipMismatchDetail(const CoreContext& core, const R& found) {
  const ChipKind& expected = core.chipKind;
  // Each pair holds the expected value first, then the found one, both as eight hex digits, and is
  // handed to FormatText in that order.
  auto pair = [](uint32_t expect, uint32_t found) {
    return std::vector<std::string>{StrFormat("0x%08X", expect), StrFormat("0x%08X", found)};
  };
  // The chip types are always shown, even when they are equal; the function types are added only
  // when they differ.
  std::string detail =
      FormatText(core.LookupText("CHIP_MISMATCH_EXPECTED"), pair(expected.chipType, found.field[R::ChipType]));
  if (expected.funcType != found.field[R::FuncType])
    detail += FormatText(core.LookupText("FUNC_MISMATCH_EXPECTED"), pair(expected.funcType, found.field[R::FuncType]));
  return detail;
}

void ShowDeviceInfo(LinkContext& link, const uint8_t version[2], const R& record) {
  for (const std::string& line : DeviceInfoLines(link.core, version, record)) ReportLog(link, line, kColourInfo);
}

void ShowChipMismatch(LinkContext& link, const R& record) {
  for (const std::string& line : ChipMismatchLines(link.core, record)) ReportLog(link, line, kColourInfo);
}

}  // namespace korvane
