#include "platform/engine/log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

namespace mnau::platform {
namespace {

// Points descriptor 2 at a pipe for the test's length, so what reaches "stderr" can be read.
class StderrCapture {
 public:
  StderrCapture() {
    EXPECT_EQ(pipe(pipe_), 0);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(pipe_[1], STDERR_FILENO);
  }
  ~StderrCapture() { restore(); }
  std::string text() {
    restore();
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = read(pipe_[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    return out;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(pipe_[1]);
    saved_ = -1;
  }
  int pipe_[2] = {-1, -1};
  int saved_ = -1;
};

TEST(Log, LinesOfEveryThreadReachStderrWhileALibraryHasItQuiet) {
  log::Sink old = log::set_sink(nullptr);
  StderrCapture capture;
  // What a noisy library's probe does: stderr to /dev/null for a moment, the log to a
  // copy of the real one.
  int real = dup(STDERR_FILENO);
  int null = open("/dev/null", O_WRONLY);
  log::divert_stderr(real);
  dup2(null, STDERR_FILENO);
  std::fprintf(stderr, "library noise\n");
  log::info("from the main thread");
  std::thread([] { log::warning("from another thread"); }).join();
  dup2(real, STDERR_FILENO);
  log::divert_stderr(-1);
  close(real);
  close(null);
  log::error("after the probe");
  std::string text = capture.text();
  log::set_sink(std::move(old));
  EXPECT_EQ(text, "from the main thread\nwarning: from another thread\nerror: after the probe\n");
}

}  // namespace
}  // namespace mnau::platform
