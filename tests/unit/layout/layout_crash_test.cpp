// A process killed while it rewrites a layout file never leaves a truncated or empty file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "layout/layout_file.h"
#include "layout_test_support.h"

namespace voram::layout {
namespace {

using nlohmann::json;

// Several megabytes, so that a kill often lands inside the write itself.
IdentityLayout large_layout(std::uint64_t revision) {
  IdentityLayout layout;
  layout.tree = {revision, {{"floating", std::string(4 << 20, static_cast<char>('a' + revision))}}};
  layout.panel_state = {revision, {{"p1", revision}}};
  return layout;
}

TEST(LayoutFileCrash, EveryKillLeavesTheOldOrTheNewContent) {
  testing::ScratchFolder scratch;
  const Result<std::filesystem::path> folder = scratch.path();
  const std::string old_text = layout_file_text(large_layout(1));
  const std::string new_text = layout_file_text(large_layout(2));
  ASSERT_TRUE(write_identity_layout(folder, "u1", large_layout(1)).ok());

  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 40000);
  for (int round = 0; round < 40; ++round) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const IdentityLayout layouts[] = {large_layout(1), large_layout(2)};
      for (std::size_t i = 0;; ++i) {
        write_identity_layout(folder, "u1", layouts[i % 2]);
        if (i == 0) (void)!::write(ready[1], "", 1);
      }
    }
    // Kill at a random moment of the rewrite loop, not while the child is still starting.
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string text = testing::read_file(scratch.path() / "u1.json");
    ASSERT_TRUE(text == old_text || text == new_text) << "round " << round << ": " << text.size() << " bytes";
  }
}

}  // namespace
}  // namespace voram::layout
