#pragma once
// Files replaced whole, so a crash leaves either the old or the new content, never a mix.
#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace voram::platform {

// Makes the folder's entries (a rename, a new file) durable.
Status sync_folder(const std::filesystem::path& folder);

// Writes `bytes` to a temporary file beside `file` (same file system, so the rename is atomic;
// created exclusively with mode 0600), syncs it, renames it over `file` and syncs the folder.
Status replace_file(const std::filesystem::path& file, std::string_view bytes);

}  // namespace voram::platform
