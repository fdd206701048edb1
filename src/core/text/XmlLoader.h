#pragma once
// Loading XML files the way every description, project and catalogue is read.
#include <cstdint>
#include <string>
#include <utility>

#include <pugixml.hpp>

namespace korvane {

class LogFile;

// pugixml's defaults, except that tabs and line breaks inside attribute
// values are kept as they are (line breaks still become a single LF).
constexpr unsigned kXmlParseOptions = pugi::parse_default & ~pugi::parse_wconv_attribute;

// The largest file read: a description or project with tens of thousands of
// items stays far below it, and its document fits in a few hundred MiB.
constexpr uint64_t kMaxXmlFileSize = 32u << 20;
// The deepest element nesting kept. The item tree is walked recursively
// everywhere (building, encoding, refreshing, showing), so its depth must be
// bounded; real descriptions nest a handful of levels.
constexpr int kMaxXmlDepth = 256;

enum class XmlLoadProblem {
  None,
  NotFound,          // no such file (or a folder on its path is missing)
  PermissionDenied,  // the file or a folder on its path may not be read
  NotAFile,          // a folder, a device, ...
  Unreadable,        // any other refusal of the system: error holds it
  Malformed,         // not well-formed XML: line, column and reasonKey say where and why
  TooLarge,
  TooDeep,
};

struct XmlLoadFailure {
  XmlLoadProblem problem = XmlLoadProblem::None;
  int error = 0;              // errno, for Unreadable
  int line = 0, column = 0;   // from 1; column counts characters
  std::string reasonKey;      // the language key that names the parser's complaint
};

// The problem of a file that open(2) or read(2) refused with error.
XmlLoadProblem ProblemOfErrno(int error);

// Reads and parses the file at a full path into doc. On failure doc is empty,
// an ERROR line goes to log (when given), failure (when given) says why, and
// the result is false. A file beyond the size limit is refused unread.
bool LoadXmlFile(pugi::xml_document& doc, const std::string& path, LogFile* log,
                 XmlLoadFailure* failure = nullptr);

// Line and column (from 1, the column in characters) of byte offset in the
// file at path; 0, 0 when the file cannot be read that far.
std::pair<int, int> LineAndColumnAt(const std::string& path, uint64_t offset);

// The deepest element nesting below node (node's children are at depth 1),
// counted without recursion; stops counting once beyond limit.
int ElementDepth(const pugi::xml_node& node, int limit);

}  // namespace korvane
