#pragma once
// Work done in a copy-on-write fork of this process: the copy sees all of this process's
// state as it is now, does the work, hands back one text and is dropped without running
// destructors or exit handlers, so nothing it changed or built needs tearing down here.
#include <functional>
#include <string>

namespace mnau::app {

// Runs `work` in a forked copy and returns what it returned. An exception in the copy
// comes back here as std::runtime_error with its message; so does a copy that died
// (naming the signal) or that could not be started.
std::string run_forked(const std::function<std::string()>& work);

}  // namespace mnau::app
