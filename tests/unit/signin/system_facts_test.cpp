/*
 * Checks how a system name is picked from os-release text and a processor name from cpuinfo text,
 * then reads the facts of the running machine.
 */
#include "signin/system_facts.h"

#include <gtest/gtest.h>

namespace voram::signin {
namespace {

// The key must start its line, so the commented and the X-prefixed lines give no name. A backslash
// stays as it is in single quotes, while in double quotes it escapes a quote, a dollar sign or
// another backslash.
TEST(SystemFacts, ReadsPrettyNameOfOsRelease) {
  const std::pair<const char*, const char*> cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"PRETTY_NAME='Single quoted \\ stays'", "Single quoted \\ stays"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\"", "Say \"hi\" \\ $HOME"},
      {"PRETTY_NAME=Bare\r\n", "Bare"},
      {"# PRETTY_NAME=\"commented\"\nXPRETTY_NAME=x\nNAME=Only\n", ""},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(os_release_pretty_name(text), expected) << text;
}

// The first processor wins, the space after the colon may be absent, and text without a model name
// line gives an empty string.
TEST(SystemFacts, ReadsTheFirstModelNameOfCpuinfo) {
  const std::pair<const char*, const char*> cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\n"
       "processor\t: 1\nmodel name\t: Second\n",
       "Intel(R) Xeon(R) CPU @ 2.20GHz"},
      {"processor\t: 0\nBogoMIPS\t: 48.00\nCPU implementer\t: 0x41\n", ""},
      {"model name:NoSpace", "NoSpace"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(cpuinfo_model_name(text), expected) << text;
}

// The values differ from machine to machine, so the test asks just that they are there.
TEST(SystemFacts, ThisMachineReportsItsFacts) {
  auto facts = read_system_facts();
  EXPECT_FALSE(facts.host_name.empty());
  EXPECT_FALSE(facts.kernel_version.empty());
  EXPECT_FALSE(facts.os_version.empty());
}

}  // namespace
}  // namespace voram::signin
