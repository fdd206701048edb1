/*
 * Reads XML files within fixed size and depth limits and says why one failed. ReadBounded reads
 * the whole file into a buffer from pugixml's allocator, which LoadXmlFile hands to the parser to
 * own and parse in place. A parse error's byte offset is turned into line and column by rereading
 * the file, and a parsed document is walked without recursion to bound its nesting. Each failure
 * empties the document and is reported through the optional failure record and log.
 */
#include "core/text/XmlLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/text/LogFile.h"

namespace korvane {
namespace {

// The whole file in a buffer that pugixml takes over, or the reason why not
// (with the system's error in error).
XmlLoadProblem ReadBounded(const std::string& path, void*& buffer, size_t& size, int& error) {
  // An empty path counts as a missing file without calling open.
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = path.empty() ? ENOENT : errno;
    return ProblemOfErrno(error);
  }
  struct stat st {};
  XmlLoadProblem problem = XmlLoadProblem::None;
  if (::fstat(fd, &st) != 0) {
    error = errno;
    problem = ProblemOfErrno(error);
  } else if (!S_ISREG(st.st_mode)) {
    problem = XmlLoadProblem::NotAFile;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxXmlFileSize) {
    problem = XmlLoadProblem::TooLarge;
  }
  if (problem != XmlLoadProblem::None) {
    ::close(fd);
    return problem;
  }
  // One byte more than the limit tells a file that grew past it while read.
  const size_t room = static_cast<size_t>(kMaxXmlFileSize) + 1;
  // One byte beyond the reported size lets the read that finds the end return 0 without growing: a
  // 100-byte file fills 100 of 101 bytes, then read returns 0.
  size_t capacity = static_cast<size_t>(st.st_size) + 1;
  // Allocated with pugixml's function because load_buffer_inplace_own later frees it with
  // pugixml's deallocator.
  buffer = pugi::get_memory_allocation_function()(capacity);
  size = 0;
  while (buffer) {
    if (size == capacity) {
      if (capacity >= room) break;
      // Capacity doubles up to room: a file that reports size 0 but holds 3 bytes grows 1, 2, 4
      // before read returns 0.
      const size_t grown = capacity * 2 < room ? capacity * 2 : room;
      void* bigger = pugi::get_memory_allocation_function()(grown);
      if (bigger) std::memcpy(bigger, buffer, size);
      // The old buffer is freed either way; a failed allocation leaves buffer null, which ends the
      // loop and reports ENOMEM.
      pugi::get_memory_deallocation_function()(buffer);
      buffer = bigger;
      capacity = grown;
      continue;
    }
    const ssize_t n = ::read(fd, static_cast<char*>(buffer) + size, capacity - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      problem = ProblemOfErrno(error);
    }
    if (n <= 0) break;
    size += static_cast<size_t>(n);
  }
  ::close(fd);
  if (!buffer) {
    error = ENOMEM;
    return XmlLoadProblem::Unreadable;
  }
  // A buffer filled to room holds more than the limit, so a file that grew while being read is
  // refused here.
  if (problem == XmlLoadProblem::None && size > kMaxXmlFileSize) problem = XmlLoadProblem::TooLarge;
  if (problem != XmlLoadProblem::None) {
    pugi::get_memory_deallocation_function()(buffer);
    buffer = nullptr;
  }
  return problem;
}

// The language key that names what the parser found wrong.
const char* ReasonKey(pugi::xml_parse_status status) {
  switch (status) {
    case pugi::status_unrecognized_tag: return "XML_UNRECOGNIZED_TAG";
    case pugi::status_bad_pi: return "XML_BAD_PI";
    case pugi::status_bad_comment: return "XML_BAD_COMMENT";
    case pugi::status_bad_cdata: return "XML_BAD_CDATA";
    case pugi::status_bad_doctype: return "XML_BAD_DOCTYPE";
    case pugi::status_bad_pcdata: return "XML_BAD_PCDATA";
    case pugi::status_bad_start_element: return "XML_BAD_START_ELEMENT";
    case pugi::status_bad_attribute: return "XML_BAD_ATTRIBUTE";
    case pugi::status_bad_end_element: return "XML_BAD_END_ELEMENT";
    case pugi::status_end_element_mismatch: return "XML_END_ELEMENT_MISMATCH";
    case pugi::status_no_document_element: return "XML_NO_DOCUMENT_ELEMENT";
    default: return "XML_PARSE_FAILED";
  }
}

}  // namespace

XmlLoadProblem ProblemOfErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return XmlLoadProblem::NotFound;
    case EACCES:
    case EPERM: return XmlLoadProblem::PermissionDenied;
    case EISDIR: return XmlLoadProblem::NotAFile;
    default: return XmlLoadProblem::Unreadable;
  }
}

std::pair<int, int> LineAndColumnAt(const std::string& path, uint64_t offset) {
  // The file is read again because the in-place parse changed the buffer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {0, 0};
  int line = 1, column = 1;
  char block[65536];
  uint64_t left = offset;
  while (left > 0) {
    const ssize_t n = ::read(fd, block, static_cast<size_t>(left < sizeof block ? left : sizeof block));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (block[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(block[i]) & 0xC0) != 0x80) {
        ++column;  // UTF-8 continuation bytes belong to the character before
      }
    }
    left -= static_cast<uint64_t>(n);
  }
  ::close(fd);
  return {line, column};
}

int ElementDepth(const pugi::xml_node& top, int limit) {
  int depth = 0, deepest = 0;
  pugi::xml_node node = top.first_child();
  // Pre-order walk: descending adds one to depth and climbing back takes one off; for node holding
  // <a><b/></a>, a counts 1, b counts 2, and 2 is returned.
  while (node && node != top) {
    if (node.type() == pugi::node_element && depth + 1 > deepest) {
      deepest = depth + 1;
      if (deepest > limit) return deepest;
    }
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node && node != top && !node.next_sibling()) {
      node = node.parent();
      --depth;
    }
    if (node && node != top) node = node.next_sibling();
  }
  return deepest;
}

bool LoadXmlFile(pugi::xml_document& doc, const std::string& path, LogFile* log, XmlLoadFailure* failureOut) {
  // Emptied first, so doc is empty on every failure path.
  doc.reset();
  void* buffer = nullptr;
  size_t size = 0;
  XmlLoadFailure failure;
  failure.problem = ReadBounded(path, buffer, size, failure.error);
  if (failure.problem == XmlLoadProblem::None) {
    const pugi::xml_parse_result parsed = doc.load_buffer_inplace_own(buffer, size, kXmlParseOptions, pugi::encoding_auto);
    if (!parsed) {
      // The buffer was parsed in place and is changed: the file says where.
      failure.problem = XmlLoadProblem::Malformed;
      failure.reasonKey = ReasonKey(parsed.status);
      const auto [line, column] = LineAndColumnAt(path, static_cast<uint64_t>(parsed.offset));
      failure.line = line;
      failure.column = column;
    }
  }
  // Depth is checked only on a parsed document; the limit lets the walk stop once it is passed.
  if (failure.problem == XmlLoadProblem::None && ElementDepth(doc, kMaxXmlDepth) > kMaxXmlDepth)
    failure.problem = XmlLoadProblem::TooDeep;
  // Written on success too, then holding None.
  if (failureOut) *failureOut = failure;
  if (failure.problem == XmlLoadProblem::None) return true;
  doc.reset();
  if (log) {
    // Every problem other than these three is logged as a missing file.
    const char* why = failure.problem == XmlLoadProblem::TooLarge    ? "larger than the limit"
                      : failure.problem == XmlLoadProblem::TooDeep   ? "nested too deeply"
                      : failure.problem == XmlLoadProblem::Malformed ? "not well-formed"
                                                                     : "not found xml file";
    log->WriteLogF(LOG_ERROR, "DuiSystem::LoadXmlFile %s failed, %s", path.c_str(), why);
  }
  return false;
}

}  // namespace korvane
