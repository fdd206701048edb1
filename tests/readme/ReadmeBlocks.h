#pragma once
// The README's shell examples as tests: which blocks are marked to run, what
// each runs, and what it shows. The marks and their meaning are described in
// the README itself ("The examples are tested").
#include <string>
#include <vector>

namespace korvane::readme {

// One "$ " command of a transcript block and what the README shows it print.
struct Command {
  int line = 0;       // of its "$ " line in the README
  std::string text;   // without the "$ ", continuation lines joined by their line breaks
  std::string shown;  // the lines under it, joined by "\n" (without the status line)
  int status = 0;     // "[N]" as the last line under it; 0 without
};

struct Block {
  int line = 0;  // of the opening fence in the README
  bool skipped = false;
  std::string skipReason;
  bool folded = false;      // what is shown is compared with every white space left out
  bool withStderr = false;  // what is shown is the terminal's view: stdout and stderr together
  std::string script;       // a block without "$ " lines: its text, run as pasted
  std::vector<Command> commands;
  bool Transcript() const { return !commands.empty(); }
};

struct Readme {
  std::vector<Block> blocks;          // every ```sh block, in order
  std::vector<std::string> problems;  // marks that are missing or not understood
};

Readme ParseReadme(const std::string& markdown);

// Whether actual is what shown shows: literally, except that "…" stands for
// any text, line breaks included, and that trailing line breaks do not count.
// folded: white space is left out of both before they are compared.
bool Shows(const std::string& shown, const std::string& actual, bool folded);

}  // namespace korvane::readme
