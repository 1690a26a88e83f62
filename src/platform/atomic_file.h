#pragma once
// Files replaced whole, so a crash leaves either the old or the new content, never a mix.
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string_view>

#include "platform/result.h"

namespace voram::platform {

// The calls whose order makes a replacement durable. Tests pass recording ones to see that no
// step is dropped or reordered; everyone else takes the system's.
struct DurableCalls {
  std::function<ssize_t(int fd, const void* data, std::size_t size)> write = ::write;
  std::function<int(int fd)> fsync = ::fsync;
  std::function<int(const char* from, const char* to)> rename = ::rename;
};

// Makes the folder's entries (a rename, a new file) durable.
Status sync_folder(const std::filesystem::path& folder, const DurableCalls& calls = {});

// Writes `bytes` to a temporary file beside `file` (same file system, so the rename is atomic;
// created exclusively with mode 0600), syncs it, renames it over `file` and syncs the folder.
Status replace_file(const std::filesystem::path& file, std::string_view bytes, const DurableCalls& calls = {});

}  // namespace voram::platform
