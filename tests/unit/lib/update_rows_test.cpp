// The update commands' rows of the dispatcher: their arguments and answers through a real call.
#include <gtest/gtest.h>

#include "lib/commands.h"
#include "platform/webview/headless_app.h"
#include "updates/update_state.h"

namespace voram {
namespace {

using namespace platform;
using platform::testing::rejected;
using platform::testing::start_headless;

// Calls the update commands with both of their states managed and nothing staged, then reads the
// channel back from the shared `UpdateChannel`. Because `PendingUpdate` is managed but empty,
// `apply_update` gets past its state argument and is rejected by the command itself.
TEST(Dispatcher, UpdateCommandRows) {
  // Kept here so that the channel can be read after the calls.
  auto channel = std::make_shared<updates::UpdateChannel>();
  auto h = start_headless([&](AppBuilder& b) {
    b.manage(std::make_shared<updates::PendingUpdate>()).manage(channel);
    b.invoke_handler(invoke_handler);
  });
  struct Case {
    std::string command;
    nlohmann::json args;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"set_update_channel", {{"channel", "stable"}}, "Rnull"},  // unchanged: no check starts
      {"set_update_channel",
       {{"channel", 7}},
       rejected(
           "invalid args `channel` for command `set_update_channel`: invalid type: integer `7`, expected a string")},
      {"set_update_channel", nlohmann::json::object(),
       rejected("invalid args `channel` for command `set_update_channel`: command set_update_channel missing required "
                "key channel")},
      {"apply_update", nlohmann::json::object(), rejected("no update staged")},
  };
  for (const auto& c : cases) EXPECT_EQ(h.call("main", c.command, c.args), c.reply) << c.command << " " << c.args;
  // The rejected calls left the channel as it was.
  EXPECT_EQ(updates::current_channel(*channel), "stable");
}

}  // namespace
}  // namespace voram
