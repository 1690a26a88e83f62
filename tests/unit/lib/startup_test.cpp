// The context-creation thread: an 8 MiB stack, and a failure that becomes the one line start-up
// writes before ending with 101.
#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "lib/program_entry.h"
#include "platform/webview/embedded_assets.h"

namespace voram {
namespace {

// `build_context_on_thread` runs the function it is given on its own thread, so the tests pass
// functions that measure that thread's stack or throw on it. This variable carries the measured
// size back; it is read after the build has returned.
std::size_t stack_seen = 0;

platform::AppContext record_stack(platform::EmbeddedAssets assets) {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  pthread_attr_getstacksize(&attr, &stack_seen);
  pthread_attr_destroy(&attr);
  // Going on to the real build lets the test check the context as well.
  return context_build_thread_entry(assets);
}

platform::AppContext fail(platform::EmbeddedAssets) { throw std::runtime_error("policy text did not parse"); }
platform::AppContext fail_in_lines(platform::EmbeddedAssets) { throw std::runtime_error("bad policy:\nline 2\r\n"); }

TEST(Startup, BuildsTheContextOnAThreadWithAnEightMebibyteStack) {
  auto context = build_context_on_thread(platform::embedded_assets(), record_stack);
  ASSERT_TRUE(context) << context.error();
  EXPECT_EQ(context.value().identifier, "com.voram.desktop");
  // 0x800000 is 8 * 1024 * 1024 bytes.
  EXPECT_GE(stack_seen, 0x800000u);
}

TEST(Startup, AFailureOnTheContextThreadIsOneLineOfText) {
  auto context = build_context_on_thread(platform::embedded_assets(), fail);
  ASSERT_FALSE(context);
  EXPECT_EQ(context.error(), "creating the application context failed: policy text did not parse");
  auto lines = build_context_on_thread(platform::embedded_assets(), fail_in_lines);
  ASSERT_FALSE(lines);
  // Each line-break character becomes one space, so the final "\r\n" leaves two.
  EXPECT_EQ(lines.error(), "creating the application context failed: bad policy: line 2  ");
}

}  // namespace
}  // namespace voram
