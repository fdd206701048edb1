/*
 * Turns README markdown into runnable test blocks. Each line that is exactly "```sh" opens a block
 * that ends at the next line starting with "```". The line just before the fence decides whether
 * the block runs, is skipped, or is reported as a problem. A body with any "$ " line is split into
 * commands with their shown output and exit status, and any other body is kept as a script. Shows
 * then compares real output with what is shown, treating the ellipsis as a wildcard.
 */
#include "readme/ReadmeBlocks.h"

#include <sstream>

namespace korvane::readme {

namespace {

// Only this three-byte UTF-8 character acts as the wildcard, and three dots are matched literally.
constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …
constexpr const char* kMark = "<!-- readme-test";

// getline drops each "\n", so a text ending in a line break gives no empty last line, while a last
// line without a break is still kept.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string TrimRight(std::string s, const char* chars) {
  // When every character is trimmed, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
  // whole string is erased.
  s.erase(s.find_last_not_of(chars) + 1);
  return s;
}

std::string WithoutWhiteSpace(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// "[N]" gives N.
bool StatusLine(const std::string& line, int& status) {
  // "[]" fails the size test and "[-1]" fails the digit test, so only one or more digits make a
  // status.
  if (line.size() < 3 || line.front() != '[' || line.back() != ']') return false;
  const std::string number = line.substr(1, line.size() - 2);
  if (number.find_first_not_of("0123456789") != std::string::npos) return false;
  status = std::stoi(number);
  return true;
}

// The mark's options into block; false when one is not understood.
bool ReadMark(const std::string& mark, Block& block, std::string& why) {
  std::string body = mark.substr(std::string(kMark).size());
  // Example: "<!-- readme-test: skip needs root -->" leaves ": skip needs root". Without a "-->",
  // rfind gives npos and the whole rest is kept.
  body = TrimRight(body.substr(0, body.rfind("-->")), " ");
  if (body.empty()) return true;
  if (body[0] != ':') {
    why = "a mark is '<!-- readme-test -->' or '<!-- readme-test: OPTIONS -->'";
    return false;
  }
  std::istringstream words(body.substr(1));
  for (std::string word; words >> word;) {
    // Everything after "skip" is the reason and not more options, so the function returns here.
    if (word == "skip") {
      block.skipped = true;
      std::getline(words, block.skipReason);
      const size_t start = block.skipReason.find_first_not_of(" ");
      block.skipReason = start == std::string::npos ? std::string() : TrimRight(block.skipReason.substr(start), " ");
      if (block.skipReason.empty()) {
        why = "'skip' needs the reason the block cannot run";
        return false;
      }
      return true;
    }
    // Options may come in any order and may repeat.
    if (word == "folded") block.folded = true;
    else if (word == "stderr") block.withStderr = true;
    else {
      why = "unknown option '" + word + "'";
      return false;
    }
  }
  return true;
}

// firstLine is the README line number of body[0]. A command line ending in a backslash swallows
// the next line with its line break kept, until a line that does not end in one.
void ReadTranscript(const std::vector<std::string>& body, int firstLine, Block& block, std::vector<std::string>& problems) {
  bool continues = false;
  for (size_t i = 0; i < body.size(); ++i) {
    const std::string& line = body[i];
    const int at = firstLine + static_cast<int>(i);
    if (continues) {
      block.commands.back().text += "\n" + line;
      continues = !line.empty() && line.back() == '\\';
      continue;
    }
    if (line.rfind("$ ", 0) == 0) {
      block.commands.push_back({at, line.substr(2), "", 0});
      continues = line.back() == '\\';
      continue;
    }
    if (block.commands.empty()) {
      problems.push_back("README line " + std::to_string(at) + ": output before the first '$ ' command");
      return;
    }
    Command& c = block.commands.back();
    c.shown += line + "\n";
  }
  // A last shown line "[N]" becomes the status and is removed. For example, "cfgVersion: 3 ->
  // 7\n[4]\n" becomes shown "cfgVersion: 3 -> 7" with status 4, and the lines are rejoined without
  // a final break.
  for (Command& c : block.commands) {
    std::vector<std::string> shown = Lines(c.shown);
    if (!shown.empty() && StatusLine(shown.back(), c.status)) shown.pop_back();
    c.shown.clear();
    for (size_t i = 0; i < shown.size(); ++i) c.shown += (i ? "\n" : "") + shown[i];
  }
}

}  // namespace

Readme ParseReadme(const std::string& markdown) {
  Readme readme;
  const std::vector<std::string> lines = Lines(markdown);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "```sh") continue;
    Block block;
    block.line = static_cast<int>(i) + 1;
    // The mark must sit on the line directly above the fence. Trailing spaces are ignored, and a
    // fence on the first line has none.
    const std::string before = i > 0 ? TrimRight(lines[i - 1], " ") : std::string();
    std::vector<std::string> body;
    size_t end = i + 1;
    // A fence that is never closed runs to the end of the text.
    for (; end < lines.size() && lines[end].rfind("```", 0) != 0; ++end) body.push_back(lines[end]);
    const std::string where = "README line " + std::to_string(block.line);
    // These blocks are skipped without any readme-test mark.
    if (before.rfind("<!-- fresh-check:", 0) == 0) {
      block.skipped = true;
      block.skipReason = "scripts/fresh-check runs it on a new machine";
    } else if (before.rfind(kMark, 0) != 0) {
      // The unmarked block is still added and not marked skipped, so the problem is its only sign.
      readme.problems.push_back(where + ": a sh block without a mark: '<!-- readme-test -->' before it runs it, "
                                        "'<!-- readme-test: skip REASON -->' says why it cannot run");
    } else if (std::string why; !ReadMark(before, block, why)) {
      readme.problems.push_back(where + ": " + why);
    }
    bool transcript = false;
    // A single "$ " line is enough to make the block a transcript. "$B/..." has no space after the
    // dollar sign, so it does not count.
    for (const std::string& line : body) transcript |= line.rfind("$ ", 0) == 0;
    if (transcript) {
      ReadTranscript(body, block.line + 1, block, readme.problems);
    } else {
      for (const std::string& line : body) block.script += line + "\n";
      if (block.folded || block.withStderr)
        readme.problems.push_back(where + ": 'folded' and 'stderr' are for blocks that show output ('$ ' lines)");
    }
    readme.blocks.push_back(std::move(block));
    // This jumps to the closing fence, and the loop's ++i moves past it, so the fence is never
    // read as an opening.
    i = end;
  }
  return readme;
}

bool Shows(const std::string& shownText, const std::string& actualText, bool folded) {
  // Trailing line breaks are dropped before folding, and folding then removes all remaining white
  // space.
  std::string shown = TrimRight(shownText, "\n"), actual = TrimRight(actualText, "\n");
  if (folded) {
    shown = WithoutWhiteSpace(shown);
    actual = WithoutWhiteSpace(actual);
  }
  // The literal pieces between the ellipses, found in order: the first at
  // the start, the last at the end, each of the others at its first place
  // after the one before (which is where any match can put it).
  std::vector<std::string> pieces;
  const std::string ellipsis = kEllipsis;
  for (size_t from = 0;;) {
    const size_t at = shown.find(ellipsis, from);
    pieces.push_back(shown.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + ellipsis.size();
  }
  // Without an ellipsis, the texts must be equal.
  if (pieces.size() == 1) return shown == actual;
  if (actual.rfind(pieces.front(), 0) != 0) return false;
  size_t at = pieces.front().size();
  for (size_t i = 1; i + 1 < pieces.size(); ++i) {
    const size_t found = actual.find(pieces[i], at);
    if (found == std::string::npos) return false;
    at = found + pieces[i].size();
  }
  const std::string& last = pieces.back();
  // The size test keeps the last piece from overlapping text already matched. For "ab…b" against
  // "ab", at is 2, and 2 + 1 > 2, so there is no match.
  return actual.size() >= at + last.size() && actual.compare(actual.size() - last.size(), last.size(), last) == 0;
}

}  // namespace korvane::readme
