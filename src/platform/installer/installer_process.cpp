#include "platform/installer/installer_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace voram::platform {
namespace {

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Reads the errno that a child wrote before its exec failed; 0 when exec succeeded (the
// close-on-exec pipe closed without data).
int read_exec_errno(int fd) {
  int err = 0;
  ssize_t n;
  do n = read(fd, &err, sizeof err);
  while (n < 0 && errno == EINTR);
  close(fd);
  return n == sizeof err ? err : 0;
}

int wait_for_child(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Forks and executes argv[0]. A detached program runs as a grandchild in a session of its own,
// so it outlives this process and leaves no zombie; then the child returned ends at once.
Result<pid_t> fork_exec(const std::vector<std::string>& argv, bool detached, int stdin_fd = -1) {
  auto args = c_argv(argv);
  auto failed = [&](int err) { return Error{"starting " + argv[0] + " failed: " + std::strerror(err)}; };
  int pipe_fds[2];
  if (pipe2(pipe_fds, O_CLOEXEC) != 0) return failed(errno);
  // Only async-signal-safe calls between fork and exec: this process may run other threads.
  pid_t child = fork();
  if (child < 0) {
    int err = errno;
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    return failed(err);
  }
  if (child == 0) {
    close(pipe_fds[0]);
    if (detached) {
      setsid();
      pid_t grandchild = fork();
      if (grandchild < 0) {
        int err = errno;
        (void)!write(pipe_fds[1], &err, sizeof err);
        _exit(1);
      }
      if (grandchild > 0) _exit(0);
    }
    if (stdin_fd >= 0 && dup2(stdin_fd, STDIN_FILENO) < 0) {
      int err = errno;
      (void)!write(pipe_fds[1], &err, sizeof err);
      _exit(127);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);  // the program must not keep our sockets open
    execv(args[0], args.data());
    int err = errno;
    (void)!write(pipe_fds[1], &err, sizeof err);
    _exit(127);
  }
  close(pipe_fds[1]);
  int err = read_exec_errno(pipe_fds[0]);
  if (err != 0) {
    wait_for_child(child);
    return failed(err);
  }
  return child;
}

}  // namespace

Status spawn_detached(const std::vector<std::string>& argv) {
  auto child = fork_exec(argv, true);
  if (!child) return Error{child.error()};
  wait_for_child(child.value());
  return success();
}

Result<int> run_and_wait(const std::vector<std::string>& argv, int stdin_fd) {
  auto child = fork_exec(argv, false, stdin_fd);
  if (!child) return Error{child.error()};
  int status = wait_for_child(child.value());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void wait_for_process_exit(pid_t pid) {
  // A pidfd follows this very process even if its id is reused later.
  int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
    close(fd);
    return;
  }
  while (kill(pid, 0) == 0 || errno == EPERM) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

Result<FileLock> FileLock::lock(const std::filesystem::path& path, Mode mode, bool wait) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Error{errno_text("opening " + path.string() + " failed")};
  int op = (mode == Mode::shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
  int rc;
  do rc = flock(fd, op);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    auto error = errno == EWOULDBLOCK ? Error{path.string() + " is locked"}
                                      : Error{errno_text("locking " + path.string() + " failed")};
    close(fd);
    return error;
  }
  return FileLock(fd);
}

Result<FileLock> FileLock::acquire(const std::filesystem::path& path, Mode mode) { return lock(path, mode, true); }
Result<FileLock> FileLock::try_acquire(const std::filesystem::path& path, Mode mode) { return lock(path, mode, false); }

FileLock::~FileLock() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace voram::platform
