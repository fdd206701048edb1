/*
 * Turns a front end's choices into requests and fills their images. Each request builder finds its
 * kind by asking the operation table for the row that serves a direction for a target on exactly
 * some areas. A comparison is the exception: its areas travel as check-mask bits, not as the row's
 * areas. Downloads and comparisons then take a copy of the description's prepared image. Writes of
 * one area from raw bytes get a blank image with their bytes placed instead.
 */
#include "link/OperationRequest.h"

#include <algorithm>

#include "core/files/CodeFile.h"
#include "core/files/ImagePreparation.h"
#include "core/model/ChipDescription.h"
#include "core/model/CoreContext.h"
#include "core/text/MessageBox.h"
#include "link/OperationKind.h"

namespace korvane {

// Comparison rows list no areas, so a comparison's areas come from its check mask; an unknown
// kind, including 0, moves nothing.
AreaSet OperationRequest::Areas() const {
  if (OperationServes(kind, OpDirection::Compare)) return AreasOfCheckMask(checkMask);
  const OperationInfo* op = OperationInfoOf(kind);
  return op ? op->areas : kNoAreas;
}

OperationRequest ReadConfigRequest(TargetKind target) {
  OperationRequest request;
  request.kind = FindOperation(OpDirection::ReadConfig, target, kSelectConf);
  request.selection = SelectionOf(target);
  return request;
}

OperationRequest DownloadRequest(const DownloadChoice& choice) {
  OperationRequest request;
  // FindOperation needs an exact match, so a combination of conf and code that no download row
  // lists leaves the kind 0.
  request.kind = FindOperation(OpDirection::Download, choice.target, ChosenAreas(choice.conf, choice.code));
  request.selection = SelectionOf(choice.target);
  request.codePath = choice.codePath;
  return request;
}

OperationRequest ChecksumRequest(const ChecksumChoice& choice) {
  OperationRequest request;
  // No areas are passed, so this matches the comparison row of the target, whose areas are empty.
  request.kind = FindOperation(OpDirection::Compare, choice.target);
  request.checkMask = CheckMaskOf(ChosenAreas(choice.conf, choice.code));
  request.codePath = choice.codePath;
  return request;
}

OperationRequest AreaReadRequest(TargetKind target, AreaKind area) {
  OperationRequest request;
  // Read rows hold the bare selector, so the code area matches the code-flash read without its
  // option bytes.
  request.kind = FindOperation(OpDirection::ReadArea, target, SelectorOf(area));
  request.selection = FlashKindOf(area);
  return request;
}

OperationRequest AreaWriteRequest(TargetKind target, AreaKind area) {
  OperationRequest request;
  // The code area goes out with its option bytes.
  request.kind = FindOperation(OpDirection::WriteArea, target, WithOptionBytes(SelectorOf(area)));
  request.selection = FlashKindOf(area);
  return request;
}

OperationRequest AreaCompareRequest(AreaKind area) {
  OperationRequest request;
  // The kind is the tool's comparison whatever the area; the one area to check travels as its
  // check bit.
  request.kind = kOpCompareChecksums;
  request.selection = FlashKindOf(area);
  request.checkMask = CheckBitOf(area);
  return request;
}

OperationRequest DeviceInfoRequest(TargetKind target) {
  OperationRequest request;
  request.kind = FindOperation(OpDirection::ReadInfo, target);
  return request;
}

OperationRequest BurnConfigRequest(const BurnConfigRecord& record) {
  OperationRequest request;
  request.kind = kOpWriteBurnConfig;
  request.burnConfig = record;
  return request;
}

bool PrepareRequestImage(OperationRequest& request, ChipDescription& desc) {
  // The code file is left out of the image when the request's areas do not include code.
  if (!PrepareImage(desc, !Contains(request.Areas(), AreaKind::Code), request.codePath, true)) return false;
  // The worker sends from its own copy, so that nothing the front end does
  // while it runs can change what goes out.
  const CoreContext& core = desc.Context();
  request.image = core.image.bytes;
  request.writeLength[kLinkAreaConf] = core.layout.confSize;
  request.writeLength[kLinkAreaOption] = core.layout.optionSize;
  // Code's length comes from the prepared image, not from the layout's area size as conf and
  // option do.
  request.writeLength[kLinkAreaCode] = core.image.codeLength;
  return true;
}

bool AddProjectOptionBytes(OperationRequest& request, ChipDescription& desc) {
  // Only a request whose areas are exactly code with option bytes is touched; a full download
  // passes through unchanged.
  if (request.Areas() != WithOptionBytes(kSelectCode)) return true;
  CoreContext& core = desc.Context();
  if (!desc.HasTree()) {
    core.ShowMessage(core.LookupText("CODE_WRITE_NEEDS_PROJECT"), MB_OK | MB_ICONERROR);
    return false;
  }
  // An empty code path falls back to the project's code file.
  if (request.codePath.empty()) request.codePath = GetCodeFilePath(desc);
  if (!PrepareImage(desc, false, request.codePath, true)) return false;
  // Both are clamped to the image: an option start past the image gives start kImageSize and
  // length 0.
  const uint32_t start = std::min(core.layout.optionStart, kImageSize);
  const uint32_t length = std::min(core.layout.optionSize, kImageSize - start);
  // A request whose image was never filled is grown to the full image in blank bytes; a larger one
  // keeps its size.
  if (request.image.size() < kImageSize) request.image.resize(kImageSize, kBlankByte);
  std::copy_n(core.image.bytes.begin() + start, length, request.image.begin() + start);
  request.writeLength[kLinkAreaOption] = length;
  return true;
}

uint32_t PlaceAreaBytes(OperationRequest& request, const AreaLayout& layout, AreaKind area, int64_t available,
                        const ByteSource& read) {
  // A start beyond the image becomes kImageSize, which leaves no room.
  const uint32_t start = std::min(layout.Start(area), kImageSize);
  // Only the area's own size goes out, and never past the image.
  const int64_t room = std::min<int64_t>(layout.Size(area), kImageSize - start);
  // For example, 10 bytes available into a room of 4 gives 4, and a negative count gives 0.
  const uint32_t n = static_cast<uint32_t>(std::clamp<int64_t>(available, 0, room));
  request.image.assign(kImageSize, kBlankByte);
  // What read returns is not checked: the write length is n even if it copied fewer bytes.
  if (n && read) read(request.image.data() + start, n);
  request.writeLength[LinkAreaOf(area)] = n;
  return n;
}

}  // namespace korvane
