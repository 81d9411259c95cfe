#pragma once
// One running game per data folder. Two copies of the game on the same folder would each
// save the progress they read at their start, so the later save would undo the other
// copy's wins; the store therefore holds an exclusive lock on a file in the folder for as
// long as it is open. The lock is the system's (flock): it ends with the process, also
// when the process is killed, so a crash never leaves the folder locked.
#include <filesystem>
#include <stdexcept>

namespace mnau::platform {

// The data folder is held by another running copy of the game.
class StoreInUse : public std::runtime_error {
 public:
  explicit StoreInUse(const std::filesystem::path& folder);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

class DataFolderLock {
 public:
  // Takes the lock on folder/kLockFileName (the folder is created if needed). Throws
  // StoreInUse when another process holds it; when the lock file cannot be made at all
  // (a read-only folder) it logs a warning and holds nothing: the store then reports its
  // own errors as usual.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

inline constexpr const char* kLockFileName = "store.lock";

}  // namespace mnau::platform
