/*
 * Runs a function in a forked child and brings its text back through a pipe. The child puts a
 * one-byte tag before the text, writes it all and leaves through _exit. The parent reads to end of
 * file, reaps the child, and then either throws or returns the text without its tag.
 */
#include "app/forked.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace mnau::app {

namespace {

// The first byte says how the work ended: '+' with its result, '!' with an error.
[[noreturn]] void work_in_child(int fd, const std::function<std::string()>& work) {
  std::string out;
  try {
    out = "+" + work();
  } catch (const std::exception& e) {
    out = std::string("!") + e.what();
  } catch (...) {
    out = "!an unknown error";
  }
  size_t sent = 0;
  // A write to a pipe may take only part of the text, so each round resumes at the first unsent
  // byte.
  while (sent < out.size()) {
    ssize_t n = ::write(fd, out.data() + sent, out.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ::_exit(1);
    sent += static_cast<size_t>(n);
  }
  ::_exit(0);
}

std::string read_all(int fd) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

std::runtime_error system_error(const char* what) {
  return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

std::string run_forked(const std::function<std::string()>& work) {
  int fds[2];
  if (::pipe(fds) != 0) throw system_error("cannot start a forked copy");
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    throw system_error("cannot start a forked copy");
  }
  if (pid == 0) {
    ::close(fds[0]);
    work_in_child(fds[1], work);
  }
  ::close(fds[1]);
  // Reading comes before waitpid: a child whose text exceeds the pipe's capacity blocks until it
  // is drained, so waiting first would hang both. End of file arrives only because the parent has
  // closed its own write end.
  std::string text = read_all(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status))
    throw std::runtime_error("a forked copy died of signal " + std::to_string(WTERMSIG(status)) + " (" +
                             strsignal(WTERMSIG(status)) + ")");
  // Even an empty result arrives as "+", so empty text means the child sent nothing.
  if (text.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error("a forked copy ended without its result");
  if (text[0] == '!') throw std::runtime_error(text.substr(1));
  return text.substr(1);
}

}  // namespace mnau::app
