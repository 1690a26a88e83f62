/*
 * Replaces a file in the order durability needs: write a temporary file in the same folder, sync
 * it, rename it over the target, then sync the folder. The first failure is the one reported, and
 * it stops the steps that would make the new content visible.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace voram::platform {

namespace {

Error io_error(const std::string& step, const std::filesystem::path& path, int error) {
  return Error{step + " " + path.string() + ": " + std::strerror(error)};
}

Status write_all(int fd, std::string_view bytes, const DurableCalls& calls) {
  while (!bytes.empty()) {
    ssize_t n = calls.write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error{std::strerror(errno)};
    // A write may take fewer bytes than offered: if 4 of 10 are taken, the loop offers the other
    // 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return success();
}

}  // namespace

Status sync_folder(const std::filesystem::path& folder, const DurableCalls& calls) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return io_error("opening", folder, errno);
  int rc = calls.fsync(fd);
  // Saved before close, which may overwrite errno.
  int error = errno;
  ::close(fd);
  if (rc != 0) return io_error("syncing", folder, error);
  return success();
}

Status replace_file(const std::filesystem::path& file, std::string_view bytes, const DurableCalls& calls) {
  const std::filesystem::path folder = file.parent_path();
  std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkostemp puts the chosen name in place of the X's, so `temporary` then holds the real path for
  // the rename or unlink.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return io_error("creating a temporary file in", folder, errno);
  // Errors name the file being replaced, not the temporary one: its random name would make every
  // retry of the same failure (a full disk, a quota) read as a new one.
  Status status = write_all(fd, bytes, calls);
  if (!status) status = Error{"writing " + file.string() + ": " + status.error()};
  if (status && calls.fsync(fd) != 0) status = io_error("syncing", file, errno);
  // Closes after a failure too, but an earlier error is kept.
  if (::close(fd) != 0 && status) status = io_error("closing", file, errno);
  if (status && calls.rename(temporary.c_str(), file.c_str()) != 0) status = io_error("replacing", file, errno);
  if (!status) {
    ::unlink(temporary.c_str());
    return status;
  }
  // The new content is already in place here, so an error from this step does not mean the old
  // file remains.
  return sync_folder(folder, calls);
}

}  // namespace voram::platform
