/*
 * Holds an exclusive flock on a file in the data folder from construction to destruction, with the
 * open descriptor as the lock itself. Only a lock held elsewhere throws; other failures log a
 * warning and leave fd_ at -1.
 */
#include "platform/store/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/engine/log.h"

namespace mnau::platform {

StoreInUse::StoreInUse(const std::filesystem::path& folder)
    : std::runtime_error("the saved progress in " + folder.string() +
                         " is in use by another copy of the game; close it first"),
      folder_(folder) {}

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / kLockFileName;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    log::warning("store: cannot create the lock file " + file.string() + " (" + std::strerror(errno) +
                 "); another copy of the game on this folder would not be noticed");
    return;
  }
  int rc;
  // LOCK_NB makes a held lock fail at once instead of waiting; a call interrupted by a signal is
  // repeated.
  do rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc == 0) return;
  // close() may change errno, so it is saved first. The close cannot wait for the destructor,
  // which does not run when a constructor throws.
  int err = errno;
  ::close(fd_);
  fd_ = -1;
  if (err == EWOULDBLOCK) throw StoreInUse(folder);
  log::warning("store: cannot lock " + file.string() + " (" + std::strerror(err) +
               "); another copy of the game on this folder would not be noticed");
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace mnau::platform
