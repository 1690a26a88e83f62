/*
 * Gathers the host name, OS name, kernel release and processor model of a Linux machine.
 * read_system_facts makes the system calls and reads the files; the two parsers work on text alone
 * and stop at the first matching line. A fact that cannot be had stays empty, and no error is
 * reported.
 */
#include "signin/system_facts.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

namespace voram::signin {
namespace {

std::string read_file(const char* path) {
  std::ifstream in(path);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The newline is not in the set because for_each_line has already cut it off.
std::string_view trim(std::string_view s) {
  const char* space = " \t\r";
  auto first = s.find_first_not_of(space);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(space) - first + 1);
}

// Calls `line` for each line until it returns true.
template <class F>
void for_each_line(std::string_view text, F line) {
  while (!text.empty()) {
    auto end = text.find('\n');
    // Without a newline, `end` is npos and substr takes the rest, so an unterminated last line is
    // still seen.
    if (line(text.substr(0, end))) return;
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
  }
}

// An os-release value is a shell-style word: double quotes allow backslash escapes, single
// quotes none.
std::string unquote(std::string_view value) {
  // The size check keeps a lone quote from counting as both the opening and the closing one.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'')
    return std::string(value.substr(1, value.size() - 2));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
      // Drops the backslash and keeps the next character as it is; a backslash at the very end
      // stays.
      if (value[i] == '\\' && i + 1 < value.size()) ++i;
      out += value[i];
    }
    return out;
  }
  return std::string(value);
}

}  // namespace

std::string os_release_pretty_name(std::string_view os_release) {
  std::string name;
  for_each_line(os_release, [&](std::string_view line) {
    line = trim(line);
    if (!line.starts_with("PRETTY_NAME=")) return false;
    // sizeof counts the terminating NUL, so 13 - 1 skips the 12 characters of the key.
    name = unquote(line.substr(sizeof("PRETTY_NAME=") - 1));
    return true;
  });
  return name;
}

std::string cpuinfo_model_name(std::string_view cpuinfo) {
  std::string brand;
  for_each_line(cpuinfo, [&](std::string_view line) {
    auto colon = line.find(':');
    // The name is padded before the colon, hence the trim. Only the first colon splits, so the
    // value may hold others.
    if (colon == std::string_view::npos || trim(line.substr(0, colon)) != "model name") return false;
    brand = trim(line.substr(colon + 1));
    return true;
  });
  return brand;
}

SystemFacts read_system_facts() {
  SystemFacts facts;
  // Zeroed and passed one byte short, so the name stays terminated even if it is cut off.
  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) facts.host_name = host;
  std::string os_release = read_file("/etc/os-release");
  if (os_release.empty()) os_release = read_file("/usr/lib/os-release");
  facts.os_version = os_release_pretty_name(os_release);
  if (utsname uts{}; uname(&uts) == 0) facts.kernel_version = uts.release;
  facts.processor_brand = cpuinfo_model_name(read_file("/proc/cpuinfo"));
  return facts;
}

}  // namespace voram::signin
