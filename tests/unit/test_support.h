#pragma once
// Fixtures shared by the unit test suites: a scratch folder, whole-file reading and writing, and
// an event sink that records.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/webview/app_handle.h"

namespace voram::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "voram-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the missing parent folders; replaces what the file held.
inline void write_file(const std::filesystem::path& path, const std::string& bytes, bool executable = false) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
}

// Events sent to all windows, recorded; emitters may be on any thread.
class RecordingSink : public platform::EventSink {
 public:
  void emit_all(const std::string& event, const platform::EventPayload& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, payload);
  }
  std::vector<std::pair<std::string, platform::EventPayload>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, platform::EventPayload>> events_;
};

}  // namespace voram::test
