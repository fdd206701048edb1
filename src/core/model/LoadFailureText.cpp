/*
 * Turns an XmlLoadFailure, or a description whose content is wrong, into a message in the user's
 * language: each case picks a language key, and FormatText fills it with the file name and any
 * details.
 */
#include "core/model/LoadFailureText.h"

#include <cstring>

#include "core/model/CoreContext.h"
#include "core/text/TextFormat.h"

namespace korvane {

std::string LoadFailureText(const CoreContext& ctx, const std::string& file, const XmlLoadFailure& f) {
  // Fills a one-placeholder text with the file name.
  auto say = [&](const char* key) { return FormatText(ctx.LookupText(key), file); };
  switch (f.problem) {
    case XmlLoadProblem::NotFound: return say("FileNotFoundError");
    case XmlLoadProblem::PermissionDenied: return say("FilePermissionError");
    case XmlLoadProblem::NotAFile: return say("NotAFileError");
    case XmlLoadProblem::TooLarge: return say("DescriptionTooLargeError");
    case XmlLoadProblem::TooDeep: return say("DescriptionTooDeepError");
    case XmlLoadProblem::Malformed:
      // Four parts: file, line, column, and the parser's complaint, itself looked up by its key.
      return FormatText(ctx.LookupText("XmlSyntaxError"), std::vector<std::string>{file, std::to_string(f.line),
                                                                                 std::to_string(f.column),
                                                                                 ctx.LookupText(f.reasonKey)});
    case XmlLoadProblem::Unreadable:
      // The system's own words: rare failures (an I/O error) have no text of ours.
      return FormatText(ctx.LookupText("ReadFileReasonError"),
                        std::vector<std::string>{file, std::string(std::strerror(f.error)) + " (" +
                                                           std::to_string(f.error) + ")"});
    // None, and any value not listed, ends in the generic ReadFileError.
    case XmlLoadProblem::None: break;
  }
  return say("ReadFileError");
}

std::string NotADescriptionText(const CoreContext& ctx, const std::string& file, const std::string& rootName) {
  return FormatText(ctx.LookupText("NotChipDescriptionError"), std::vector<std::string>{file, rootName});
}

std::string NoFunctionText(const CoreContext& ctx, const std::string& file) {
  return FormatText(ctx.LookupText("NoFunctionElementError"), file);
}

}  // namespace korvane
