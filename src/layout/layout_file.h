#pragma once
// The layout file of an identity: where it lies, its strict reader and its writer.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "layout/layout_records.h"
#include "platform/atomic_file.h"
#include "platform/result.h"

namespace voram::layout {

// `$XDG_DATA_HOME/com.voram.desktop/layout` (XDG_DATA_HOME defaulting to ~/.local/share).
Result<std::filesystem::path> resolve_layout_folder();

// The identity's file in `folder`, or an error when the identity is not a plain file name on
// every platform we ship to (no separators, no reserved characters or device names).
Result<std::filesystem::path> layout_file_path(const Result<std::filesystem::path>& folder,
                                               const std::string& identity);

// The file's bytes as a layout; nullopt when the file is not a valid layout file.
std::optional<IdentityLayout> parse_layout_file(std::string_view bytes);

// The file form: compact, "tree" before "panel_state", no trailing line break.
std::string layout_file_text(const IdentityLayout& layout);

// The identity's stored layout; the default layout on any failure, which is never reported.
IdentityLayout load_identity_layout(const Result<std::filesystem::path>& folder, const std::string& identity);

// Replaces the identity's file atomically: a crash leaves either the old or the new content.
Status write_identity_layout(const Result<std::filesystem::path>& folder, const std::string& identity,
                             const IdentityLayout& layout, const platform::DurableCalls& calls = {});

}  // namespace voram::layout
