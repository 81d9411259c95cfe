/*
 * Builds one shell command, reads what it prints through a pipe until the pipe closes, and keeps
 * the text and exit code in a BinaryRun, whose helpers split the text afterwards.
 */
#include "game_binary.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <sstream>

namespace mnau::test {

std::vector<std::string> BinaryRun::lines() const {
  std::vector<std::string> out;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

std::string BinaryRun::last_line() const {
  auto all = lines();
  return all.empty() ? std::string() : all.back();
}

BinaryRun run_game_binary(const std::string& args, Errors errors, const std::string& env) {
  std::string cmd = env + " " + MNAU_BINARY + " " + args + (errors == Errors::dropped ? " 2>/dev/null" : " 2>&1");
  BinaryRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  while (fgets(buf.data(), buf.size(), p)) r.output += buf.data();
  int status = pclose(p);
  // A run ended by a signal has no exit code and gives -1, as a failed popen does.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace mnau::test
