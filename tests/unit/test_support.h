#pragma once
// Fixtures shared by the unit test suites: a scratch folder, whole-file reading and writing, an
// event sink that records, and a child process for code that may end the process.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
  if (executable)
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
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

// How a body run by run_in_child ended.
struct ChildOutcome {
  bool returned = false;  // the body returned; otherwise it ended the process itself
  int exit_code = -1;     // when it ended the process: its exit code, or -1 for a signal
  std::string answer;     // what the body returned
  std::string stderr_text;
};

// Runs `body` in a child process. Code that may end the process runs here, so that ending it
// can neither end the test's process nor turn a failing test into a pass by exiting with 0.
inline ChildOutcome run_in_child(const std::function<std::string()>& body) {
  ChildOutcome outcome;
  std::FILE* errors = std::tmpfile();
  int answer[2];
  if (errors == nullptr || ::pipe(answer) != 0) return outcome;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(answer[0]);
    ::close(answer[1]);
    std::fclose(errors);
    return outcome;
  }
  if (child == 0) {
    ::dup2(::fileno(errors), 2);
    ::close(answer[0]);
    const std::string text = "R" + body();
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = ::write(answer[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(answer[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(answer[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
  ::close(answer[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.returned = !said.empty();
  if (outcome.returned) {
    outcome.answer = said.substr(1);
  } else {
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::rewind(errors);
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, errors)) > 0;) outcome.stderr_text.append(buffer, n);
  std::fclose(errors);
  return outcome;
}

}  // namespace voram::test
