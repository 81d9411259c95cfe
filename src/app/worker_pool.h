#pragma once
// Tasks run in forked worker processes: the game's state is process-wide, so plays run
// in parallel only as separate processes, each playing its share one after the other.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mnau::app {

// Runs task(i) for every i in [0, count) in up to `jobs` workers (0: one per core);
// worker k takes k, k + jobs, ... The results come back in task order; a task whose
// worker died before reporting it (see the worker's log in work_dir, where its standard
// error goes) has none. A task's result is one line of text (no newline). The caller
// must not hold threads: the workers are forks.
std::vector<std::optional<std::string>> run_in_workers(int count, int jobs,
                                                       const std::function<std::string(int)>& task,
                                                       const std::filesystem::path& work_dir);

// The number of workers for `jobs` (0: one per core), never more than the tasks.
int worker_count(int jobs, int tasks);

}  // namespace mnau::app
