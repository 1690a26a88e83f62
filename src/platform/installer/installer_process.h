#pragma once
// Process and file-lock helpers of the installer and the updater.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/result.h"

namespace voram::platform {

// Starts argv[0] with these arguments in a session of its own, detached from this process so it
// outlives it and leaves no zombie. Fails when the program cannot be started.
Status spawn_detached(const std::vector<std::string>& argv);

// Runs argv[0] and waits for it; its exit code, or an error when it could not be started. A
// `stdin_fd` of 0 or more becomes the program's standard input.
Result<int> run_and_wait(const std::vector<std::string>& argv, int stdin_fd = -1);

// Blocks until the process `pid` (not necessarily a child) has ended.
void wait_for_process_exit(pid_t pid);

// An flock(2) held until destruction.
class FileLock {
 public:
  enum class Mode { shared, exclusive };
  // Blocks until the lock is held.
  static Result<FileLock> acquire(const std::filesystem::path& path, Mode mode);
  // Fails at once when someone else holds a conflicting lock.
  static Result<FileLock> try_acquire(const std::filesystem::path& path, Mode mode);

  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock();

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  static Result<FileLock> lock(const std::filesystem::path& path, Mode mode, bool wait);
  int fd_;
};

}  // namespace voram::platform
