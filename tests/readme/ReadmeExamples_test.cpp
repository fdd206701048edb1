// Every shell block of the README that can run here runs as written, in
// order, against the programs of this build, and prints and exits as the
// README shows; the README marks each block (see "The examples are tested").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "readme/ReadmeBlocks.h"
#include "readme/ReadmeSession.h"

namespace korvane::readme {
namespace {

std::string ReadmeText() {
  // KORVANE_SOURCE_DIR comes from the build. If the file cannot be read, the text is empty, no
  // block is found, and the assertion on runnable blocks fails.
  std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/README.md");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every line, the first included, gets four spaces, so multi-line output stands apart in failure
// messages.
std::string Indented(const std::string& text) {
  std::string out = "    ";
  for (char c : text) out += c == '\n' ? std::string("\n    ") : std::string(1, c);
  return out;
}

TEST(ReadmeExamples, EveryMarkedBlockRunsAsTheReadmeShows) {
  const Readme readme = ParseReadme(ReadmeText());
  // Problems are reported without stopping, so every block still runs.
  for (const std::string& problem : readme.problems) ADD_FAILURE() << problem;
  int runnable = 0;
  for (const Block& b : readme.blocks) runnable += !b.skipped;
  ASSERT_GT(runnable, 0) << "no block of the README is marked to run";

  // RunSession wants the folder that holds bin/, so the parent of the bin folder is passed.
  const std::string build = std::filesystem::path(KORVANE_BIN_DIR).parent_path().string();
  const SessionResult session = RunSession(readme.blocks, build, 240);
  if (!session.privateTmp)
    std::cout << "readme: no mount namespace here; the blocks ran with /tmp/ replaced by a scratch folder\n";
  EXPECT_FALSE(session.timedOut) << "the blocks did not end within 240 s";
  for (size_t k = 0; k < readme.blocks.size(); ++k) {
    const Block& b = readme.blocks[k];
    // The session's results line up with readme.blocks by index, and skipped blocks have empty
    // results.
    const BlockResult& r = session.blocks[k];
    if (b.skipped) continue;
    const std::string where = "README line " + std::to_string(b.line);
    if (r.failedLine) {
      ADD_FAILURE() << "README line " << r.failedLine << " exited with status " << r.failedStatus
                    << "; the shell printed:\n" << Indented(session.shell);
      break;  // the blocks after it build on it
    }
    if (!r.ran) {
      ADD_FAILURE() << where << ": the block was not reached; the shell printed:\n" << Indented(session.shell);
      break;
    }
    // For a block that ran, r.commands has one entry per README command in the same order.
    for (size_t i = 0; i < b.commands.size(); ++i) {
      const Command& c = b.commands[i];
      const CommandResult& got = r.commands[i];
      const std::string command = "README line " + std::to_string(c.line) + ": $ " + c.text;
      EXPECT_EQ(got.status, c.status) << command << "\n  exited " << got.status << ", the README shows " << c.status
                                      << "; stderr:\n" << Indented(got.err);
      EXPECT_TRUE(Shows(c.shown, got.out, b.folded))
          << command << "\n  printed:\n" << Indented(got.out) << "\n  the README shows:\n" << Indented(c.shown)
          << (got.err.empty() ? "" : "\n  stderr:\n" + Indented(got.err));
    }
  }
}

}  // namespace
}  // namespace korvane::readme
