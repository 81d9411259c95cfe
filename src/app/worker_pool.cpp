/*
 * Spreads numbered tasks over forked processes and gathers their one-line answers through files.
 * The parent forks the workers, each worker writes its share to a tab-separated file of its own,
 * and the parent reads those files only after waiting for the workers to end. Nothing else comes
 * back from a worker: what a task changes in memory stays in its own process.
 */
#include "app/worker_pool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace mnau::app {

namespace {

[[noreturn]] void work(int k, int jobs, int count, const std::function<std::string(int)>& task,
                       const std::filesystem::path& results, const std::filesystem::path& log) {
  if (std::FILE* f = std::freopen(log.string().c_str(), "w", stderr)) (void)f;
  int rc = 0;
  {
    std::ofstream out(results);
    // With 3 jobs and 8 tasks, worker 1 takes 1, 4 and 7.
    for (int i = k; i < count; i += jobs) {
      try {
        std::string line = task(i);
        // One record is one line, so a newline inside a result would split it in two.
        std::replace(line.begin(), line.end(), '\n', ' ');
        out << i << '\t' << line << '\n';
        // Flushed after each task, so results already reported survive a later crash of this
        // worker.
        out.flush();
      } catch (const std::exception& e) {
        // The task reports nothing; the others still run.
        std::fprintf(stderr, "worker %d, task %d: %s\n", k, i, e.what());
        rc = 1;
      }
    }
    if (!out) rc = 1;
  }
  // _exit skips the exit handlers and static destructors inherited from the parent, and with them
  // stdio's own flushing.
  std::fflush(nullptr);
  ::_exit(rc);
}

}  // namespace

int worker_count(int jobs, int tasks) {
  int n = jobs > 0 ? jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // 16 cores and 5 tasks give 5 workers; no tasks still give 1.
  return std::max(1, std::min(n, tasks));
}

std::vector<std::optional<std::string>> run_in_workers(int count, int jobs,
                                                       const std::function<std::string(int)>& task,
                                                       const std::filesystem::path& work_dir) {
  std::vector<std::optional<std::string>> out(static_cast<size_t>(std::max(0, count)));
  if (count <= 0) return out;
  jobs = worker_count(jobs, count);
  std::filesystem::create_directories(work_dir);
  auto results = [&](int k) { return work_dir / ("worker" + std::to_string(k) + ".tsv"); };
  std::fflush(nullptr);  // nothing buffered is written twice by the forks
  std::vector<pid_t> pids;
  for (int k = 0; k < jobs; ++k) {
    pid_t pid = ::fork();
    if (pid < 0) {
      for (pid_t p : pids) ::waitpid(p, nullptr, 0);
      throw std::runtime_error("cannot start a worker process");
    }
    if (pid == 0) work(k, jobs, count, task, results(k), work_dir / ("worker" + std::to_string(k) + ".log"));
    pids.push_back(pid);
  }
  for (pid_t pid : pids) ::waitpid(pid, nullptr, 0);
  for (int k = 0; k < jobs; ++k) {
    std::ifstream in(results(k));
    for (std::string line; std::getline(in, line);) {
      // Only the first tab separates, so a result may contain tabs itself.
      size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      int i = std::stoi(line.substr(0, tab));
      if (i >= 0 && i < count) out[static_cast<size_t>(i)] = line.substr(tab + 1);
    }
  }
  return out;
}

}  // namespace mnau::app
