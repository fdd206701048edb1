#include "readme/ReadmeSession.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace korvane::readme {

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Runs argv with environment env, stdin from /dev/null and both outputs to
// log; its exit status, or -1 when it did not end by deadline (it is then
// killed, its process group with it).
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
          std::chrono::steady_clock::time_point deadline, bool ownGroup, bool& timedOut) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup) {
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
  }
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &files, &attributes, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) return -1;
  int status = 0;
  timedOut = false;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      timedOut = true;
      ::kill(ownGroup ? -pid : pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Whatever the group left running goes with it.
  if (ownGroup) ::kill(-pid, SIGKILL);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// How to give a command namespaces of its own here: as root a mount and a
// process namespace; otherwise inside a user namespace that maps us to root.
std::vector<std::string> NamespacePrefix() {
  std::vector<std::string> prefix = {"unshare"};
  if (::geteuid() != 0) prefix.insert(prefix.end(), {"--user", "--map-root-user"});
  prefix.insert(prefix.end(), {"--mount", "--pid", "--fork", "--kill-child", "--mount-proc"});
  return prefix;
}

// The environment of a clean account whose home, runtime and temporary
// folders lie below root; the run's mark is kept, so that a process left
// behind would be found, and so are the sanitizers' options.
std::vector<std::string> CleanEnvironment(const std::string& root) {
  std::vector<std::string> env = {"HOME=" + root + "/home", "TMPDIR=" + root, "XDG_RUNTIME_DIR=" + root + "/runtime",
                                  "LANG=C.UTF-8", "TERM=dumb",
                                  "PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"};
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("KORVANE_TEST_RUN=", 0) == 0 || v.rfind("ASAN_OPTIONS=", 0) == 0 || v.rfind("UBSAN_OPTIONS=", 0) == 0 ||
        v.rfind("LSAN_OPTIONS=", 0) == 0)
      env.push_back(v);
  }
  return env;
}

// The shell script that runs every block in turn: a script block is sourced
// and stops the run at its first failing command (as errexit would, its line
// noted); each command of a transcript has its outputs and status kept.
// The blocks' files go to hostFolder, which the shell sees under tmpRoot.
std::string SessionScript(const std::vector<Block>& blocks, const fs::path& hostFolder, const std::string& tmpRoot) {
  const std::string results = tmpRoot + "/" + hostFolder.filename().string();
  std::string s = "cd " + Quoted(tmpRoot + "/readme") + " || exit 100\n";
  for (size_t k = 0; k < blocks.size(); ++k) {
    const Block& b = blocks[k];
    if (b.skipped) continue;
    const std::string id = results + "/" + std::to_string(k);
    auto own = [&](const std::string& text) { return tmpRoot == "/tmp" ? text : ReplaceAll(text, "/tmp/", tmpRoot + "/"); };
    if (!b.Transcript()) {
      Write(hostFolder / (std::to_string(k) + ".sh"), own(b.script));
      s += "trap 'printf \"%s %s\\n\" \"$LINENO\" \"$?\" >" + Quoted(id + ".failed") + "; trap - ERR; return 1' ERR\n";
      s += "source " + Quoted(id + ".sh") + "\nreadme_status=$?\ntrap - ERR\n";
      s += "[ $readme_status -eq 0 ] || exit 101\n";
    } else {
      for (size_t i = 0; i < b.commands.size(); ++i) {
        const std::string c = id + "." + std::to_string(i);
        s += "{ " + own(b.commands[i].text) + "\n} >" + Quoted(c + ".out") + " 2>" +
             (b.withStderr ? std::string("&1") : Quoted(c + ".err")) + "\n";
        s += "echo $? >" + Quoted(c + ".status") + "\n";
      }
    }
    s += "touch " + Quoted(id + ".done") + "\n";
  }
  return s;
}

}  // namespace

SessionResult RunSession(const std::vector<Block>& blocks, const std::string& buildDir, int timeoutSeconds) {
  SessionResult result;
  result.blocks.resize(blocks.size());
  const char* tmpdir = std::getenv("TMPDIR");
  std::string pattern = std::string(tmpdir && *tmpdir ? tmpdir : "/tmp") + "/korvane-readme.XXXXXX";
  if (!::mkdtemp(pattern.data())) return result;
  const fs::path scratch = pattern;
  // scratch/tmp is the shell's /tmp; the reader's folder and home lie in it.
  const fs::path tmp = scratch / "tmp";
  fs::create_directories(tmp / "readme");
  fs::create_directories(tmp / "home");
  fs::create_directories(tmp / "runtime");
  fs::permissions(tmp / "runtime", fs::perms::owner_all);
  fs::permissions(tmp, fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory_symlink(fs::absolute(buildDir), tmp / "readme" / "build");
  fs::create_directories(tmp / ".readme-test");
  const fs::path log = scratch / "shell.log";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);

  // With namespaces the build must lie outside /tmp, which the shell's own /tmp hides.
  const std::string build = fs::absolute(buildDir).lexically_normal().string();
  bool timedOut = false;
  const std::vector<std::string> probe = [] {
    std::vector<std::string> p = NamespacePrefix();
    p.push_back("true");
    return p;
  }();
  result.privateTmp = build.rfind("/tmp/", 0) != 0 &&
                      Spawn(probe, CleanEnvironment("/tmp"), scratch / "probe.log", deadline, false, timedOut) == 0;

  const std::string root = result.privateTmp ? "/tmp" : tmp.string();
  Write(tmp / ".readme-test" / "session.sh", SessionScript(blocks, tmp / ".readme-test", root));
  int status = -1;
  if (result.privateTmp) {
    std::vector<std::string> argv = NamespacePrefix();
    argv.insert(argv.end(), {"/bin/sh", "-c",
                             "mount --bind " + Quoted(tmp.string()) +
                                 " /tmp && exec /bin/bash --noprofile --norc /tmp/.readme-test/session.sh"});
    status = Spawn(argv, CleanEnvironment(root), log, deadline, false, timedOut);
  } else {
    status = Spawn({"/bin/bash", "--noprofile", "--norc", (tmp / ".readme-test" / "session.sh").string()},
                   CleanEnvironment(root), log, deadline, true, timedOut);
  }
  (void)status;
  result.timedOut = timedOut;
  result.shell = Read(log);

  const fs::path results = tmp / ".readme-test";
  for (size_t k = 0; k < blocks.size(); ++k) {
    const Block& b = blocks[k];
    BlockResult& r = result.blocks[k];
    if (b.skipped) continue;
    const std::string id = (results / std::to_string(k)).string();
    r.ran = fs::exists(id + ".done");
    if (fs::exists(id + ".failed")) {
      std::istringstream failed(Read(id + ".failed"));
      int line = 0;
      failed >> line >> r.failedStatus;
      r.failedLine = b.line + line;
    }
    for (size_t i = 0; i < b.commands.size(); ++i) {
      const std::string c = id + "." + std::to_string(i);
      CommandResult cr;
      cr.ran = fs::exists(c + ".status");
      if (cr.ran) cr.status = std::atoi(Read(c + ".status").c_str());
      // Without a /tmp of its own, the shell's paths are put back as the README writes them.
      auto asWritten = [&](const std::string& text) {
        return result.privateTmp ? text : ReplaceAll(text, root + "/", "/tmp/");
      };
      cr.out = asWritten(Read(c + ".out"));
      cr.err = asWritten(Read(c + ".err"));
      r.commands.push_back(std::move(cr));
    }
  }
  std::error_code ec;
  fs::remove_all(scratch, ec);
  return result;
}

}  // namespace korvane::readme
