/*
 * Builds strings from formats: StrFormat for printf formats in the code, FormatText for
 * language-table texts that know only "%s" and "%%", and small helpers for case, white space and
 * hex digits.
 */
#include "core/text/TextFormat.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace korvane {

std::string StrFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf uses up its va_list, so the size is measured on a copy.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  // Zero or a negative result (an encoding error) gives an empty string.
  if (needed > 0) {
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    out.assign(buffer.data(), static_cast<size_t>(needed));
  }
  va_end(args);
  return out;
}

std::string FormatText(const std::string& format, const std::string& argument) {
  return FormatText(format, std::vector<std::string>{argument});
}

std::string FormatText(const std::string& format, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(format.size() + 32);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
      if (format[i + 1] == 's') {
        // A "%s" past the arguments adds nothing; any other "%", or one at the end, is copied as
        // it is: "%s is %d%%" with {"x"} gives "x is %d%".
        if (next < arguments.size()) out += arguments[next];
        ++next;
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

std::string ToUpperAscii(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string TrimWhite(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace korvane
