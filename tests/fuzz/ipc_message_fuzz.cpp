// The IPC message parser, and what goes back to the page: every reply and event message the
// page receives is valid JSON, whatever the bytes in it (text that is not UTF-8 included).
#include "fuzz_check.h"
#include "platform/webview/ipc.h"

using namespace voram;
using nlohmann::json;

namespace {

void check_reply(const std::string& reply, char tag) {
  fuzz::check(!reply.empty() && reply.front() == tag, "a reply starts with its tag");
  fuzz::check(json::accept(reply.substr(1)), "a reply is valid JSON after its tag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  auto call = platform::parse_ipc_message(text);
  if (call) {
    check_reply(platform::ipc_resolve_reply(platform::to_wire_json(call.value().args)), 'R');
    fuzz::check(json::accept(platform::ipc_event_message(call.value().command, call.value().args)),
                "an event message is valid JSON");
  } else {
    check_reply(platform::ipc_reject_reply(call.error()), 'E');
  }
  // Texts from elsewhere (file paths, system messages) reach the page too, in any encoding.
  const std::string raw(text);
  check_reply(platform::ipc_reject_reply(raw), 'E');
  check_reply(platform::ipc_resolve_reply(platform::to_wire_json(json{{raw, raw}})), 'R');
  fuzz::check(json::accept(platform::ipc_event_message(raw, raw)), "an event message is valid JSON");
  return 0;
}
