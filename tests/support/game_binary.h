#pragma once
// Runs the game binary as a player or a tool starts it and reads what it prints.
#include <string>
#include <vector>

namespace mnau::test {

struct BinaryRun {
  int exit_code = -1;
  std::string output;

  // The output's lines, without their endings; blank lines left out.
  std::vector<std::string> lines() const;
  std::string last_line() const;
};

// Where the binary's error stream goes.
enum class Errors { with_output, dropped };

// Runs "<env> mnau <args>" through the shell (args and env are shell text).
BinaryRun run_game_binary(const std::string& args, Errors errors = Errors::with_output, const std::string& env = "");

}  // namespace mnau::test
