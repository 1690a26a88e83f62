#pragma once
// Facts of this machine that feed a new device fingerprint. Each is empty when the system does
// not report it; none of them ever makes the caller fail.
#include <string>
#include <string_view>

namespace voram::signin {

struct SystemFacts {
  std::string host_name;
  std::string os_version;  // the long, human-readable name of the operating system
  std::string kernel_version;
  std::string processor_brand;  // of the first processor listed
};

SystemFacts read_system_facts();

// PRETTY_NAME of an os-release text, unquoted; empty when absent.
std::string os_release_pretty_name(std::string_view os_release);
// The first "model name" of a /proc/cpuinfo text; empty when absent.
std::string cpuinfo_model_name(std::string_view cpuinfo);

}  // namespace voram::signin
