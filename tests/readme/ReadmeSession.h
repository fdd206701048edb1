#pragma once
// Runs the README's marked blocks as a reader who follows it does: one shell,
// the blocks in order, in a scratch folder of a clean account (an empty
// home), with the build folder reachable as ./build. The shell gets a /tmp
// of its own (a private mount namespace), so that /tmp/prog of one run never
// meets another's, and a process namespace of its own, so that every process
// a block leaves running (an emulator started with &) ends with the shell.
// Where namespaces cannot be had, "/tmp/" in the blocks is replaced by a
// scratch folder and the shell's process group is ended instead.
#include <string>
#include <vector>

#include "readme/ReadmeBlocks.h"

namespace korvane::readme {

struct CommandResult {
  bool ran = false;
  int status = -1;
  std::string out;  // stdout, or stdout and stderr together for a block marked stderr
  std::string err;  // stderr otherwise
};

struct BlockResult {
  bool ran = false;      // the shell reached its end
  int failedLine = 0;    // a script block: the README line of the command that failed
  int failedStatus = 0;  // and its exit status
  std::vector<CommandResult> commands;  // a transcript block's, one per command
};

struct SessionResult {
  std::vector<BlockResult> blocks;  // one per block given, skipped ones left empty
  std::string shell;                // what the shell itself printed (stderr of script blocks)
  bool privateTmp = false;          // the blocks ran with a /tmp of their own
  bool timedOut = false;
};

// buildDir is the folder that holds bin/; the run ends after timeoutSeconds.
SessionResult RunSession(const std::vector<Block>& blocks, const std::string& buildDir, int timeoutSeconds);

}  // namespace korvane::readme
