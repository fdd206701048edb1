/*
 * Tests the README parsing and matching: how marks decide whether a block runs, which bodies
 * become scripts or transcripts with their commands, output and statuses, which markings are
 * reported as problems, and how Shows matches output around ellipses and with folding.
 */
#include "readme/ReadmeBlocks.h"

#include <gtest/gtest.h>

namespace korvane::readme {
namespace {

TEST(ReadmeBlocks, MarksDecideWhatRunsAndHow) {
  const Readme r = ParseReadme(
      "Intro\n"
      "<!-- readme-test -->\n"
      "```sh\n"
      "B=build/bin\n"
      "$B/korvane-cli chips   # a comment\n"
      "```\n"
      "<!-- readme-test: folded stderr -->\n"
      "```sh\n"
      "$ korvane-cli get --json demo.xml \\\n"
      "    cfgVersion\n"
      "{\"cfgVersion\": \"3\"}\n"
      "$ korvane-cli diff a.xml b.xml\n"
      "cfgVersion: 3 -> 7\n"
      "[4]\n"
      "$ true\n"
      "```\n"
      "<!-- readme-test: skip needs root -->\n"
      "```sh\n"
      "sudo make me\n"
      "```\n"
      "<!-- fresh-check: test -->\n"
      "```sh\n"
      "scripts/run-tests\n"
      "```\n"
      "```\n"
      "plain text is no shell block\n"
      "```\n");
  // gtest evaluates the streamed message only on failure, so front() is reached only when problems
  // is not empty.
  EXPECT_TRUE(r.problems.empty()) << r.problems.front();
  ASSERT_EQ(r.blocks.size(), 4u);
  EXPECT_EQ(r.blocks[0].line, 3);
  EXPECT_FALSE(r.blocks[0].Transcript());
  // "$B/..." lacks the space after the dollar sign, so this body is a script and is kept verbatim
  // with its line breaks.
  EXPECT_EQ(r.blocks[0].script, "B=build/bin\n$B/korvane-cli chips   # a comment\n");

  const Block& t = r.blocks[1];
  EXPECT_TRUE(t.folded);
  EXPECT_TRUE(t.withStderr);
  ASSERT_EQ(t.commands.size(), 3u);
  EXPECT_EQ(t.commands[0].line, 9);
  EXPECT_EQ(t.commands[0].text, "korvane-cli get --json demo.xml \\\n    cfgVersion");
  EXPECT_EQ(t.commands[0].shown, "{\"cfgVersion\": \"3\"}");
  EXPECT_EQ(t.commands[0].status, 0);
  EXPECT_EQ(t.commands[1].shown, "cfgVersion: 3 -> 7");
  EXPECT_EQ(t.commands[1].status, 4);
  // "$ true" has no lines under it, so it shows nothing and has status 0.
  EXPECT_EQ(t.commands[2].shown, "");

  EXPECT_TRUE(r.blocks[2].skipped);
  EXPECT_EQ(r.blocks[2].skipReason, "needs root");
  // The fresh-check mark alone skips the block.
  EXPECT_TRUE(r.blocks[3].skipped) << "fresh-check runs its own blocks";
}

// A block nobody decided about is an error, and so is a mark that is not understood.
TEST(ReadmeBlocks, UnmarkedBlocksAndUnknownMarksAreProblems) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"```sh\nls\n```\n", "README line 1: a sh block without a mark"},
      {"<!-- readme-test: loud -->\n```sh\nls\n```\n", "unknown option 'loud'"},
      {"<!-- readme-test: skip -->\n```sh\nls\n```\n", "'skip' needs the reason"},
      {"<!-- readme-test: folded -->\n```sh\nls\n```\n", "are for blocks that show output"},
      {"<!-- readme-test -->\n```sh\nout first\n$ ls\n```\n", "README line 3: output before the first '$ ' command"},
  };
  for (const auto& c : cases) {
    const Readme r = ParseReadme(c.text);
    // Each input must give exactly one problem, and its text must contain the expected phrase.
    ASSERT_EQ(r.problems.size(), 1u) << c.text;
    EXPECT_NE(r.problems[0].find(c.says), std::string::npos) << r.problems[0];
  }
}

TEST(ReadmeBlocks, WhatIsShownMatchesLiterallyButForTheEllipsis) {
  const struct {
    const char* shown;
    const char* actual;
    bool folded;
    bool matches;
  } cases[] = {
      {"a=1\nb=2", "a=1\nb=2\n", false, true},
      {"a=1\nb=2", "a=1\nb=3\n", false, false},
      {"a=1", "a=1\nb=2\n", false, false},  // a line more is a difference
      {"[…] Download，Success", "[2026-12-11 15:04:02] Download，Success\n", false, true},
      {"…\n3 passed, 0 failed", "unit 0\nunit 1\n3 passed, 0 failed\n", false, true},
      {"…\n3 passed, 0 failed", "unit 0\n2 passed, 1 failed\n", false, false},
      {"ab…b", "ab", false, false},
      {"x…y…z", "x1z2y3z", false, true},
      {"x…y…z", "x1z2z", false, false},
      {"{\"a\": 1, \"b\": {…}}", "{\n  \"a\": 1,\n  \"b\": {\n    \"c\": 2\n  }\n}\n", true, true},
      {"{\"a\": 1, \"b\": {…}}", "{\n  \"a\": 2,\n  \"b\": {}\n}\n", true, false},
      {"{\"a\": 1}", "{\n  \"a\": 1\n}\n", false, false},  // unfolded, the layout counts
  };
  // Folded cases compare with all white space removed, so multi-line JSON can match its one-line
  // form.
  for (const auto& c : cases)
    EXPECT_EQ(Shows(c.shown, c.actual, c.folded), c.matches) << c.shown << " / " << c.actual;
}

}  // namespace
}  // namespace korvane::readme
