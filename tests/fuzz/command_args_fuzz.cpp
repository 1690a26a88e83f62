// The argument layer: a call's arguments either all read, and the handler gets exactly them, or
// the first argument that fails refuses the call with its key's prefix and the handler never runs.
#include "fuzz_check.h"
#include "layout/layout_records.h"
#include "platform/webview/command_args.h"

using namespace voram;
using nlohmann::json;

// The lowest bit of the first byte chooses the payload kind and the remaining bytes are the JSON
// text, so one input can reach both kinds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool bytes_payload = data[0] & 1;
  // With exceptions turned off, malformed text gives a discarded value, and such inputs are
  // skipped.
  const json args = json::parse(fuzz::text_of(data + 1, size - 1), nullptr, false);
  if (args.is_discarded()) return 0;
  const platform::AppHandle app(std::make_shared<platform::AppCore>(std::shared_ptr<platform::EventSink>()));
  const platform::ArgSource source{"fuzz_command", args, bytes_payload, app, nullptr};

  bool handled = false;
  std::string refusal;
  platform::call_with_args(
      source,
      [&](const std::string& text, const std::optional<std::string>& optional_text, bool flag,
          const std::optional<double>& number, const layout::LayoutMutation&) {
        handled = true;
        fuzz::check(!bytes_payload && args.is_object(), "only an object of arguments is read");
        // at() throws when the key is missing, so a handler that ran without this argument would
        // also stop the run.
        fuzz::check(args.at("text") == text, "the handler gets the text argument");
        // A missing key and an explicit null both compare as null here, and both must reach the
        // handler as an empty optional.
        fuzz::check(args.value("optionalText", json()) == (optional_text ? json(*optional_text) : json()),
                    "the handler gets the optional text argument");
        fuzz::check(args.at("flag") == flag, "the handler gets the boolean argument");
        if (number) fuzz::check(args.at("number").get<double>() == *number, "the handler gets the number");
        return 0;
      },
      [&](std::string error) {
        refusal = std::move(error);
        return 0;
      },
      platform::text("text"), platform::optional_text("optionalText"), platform::boolean("flag"),
      platform::optional_number("number"), platform::record("mutation", layout::read_layout_mutation));

  // Exactly one of the two must happen: this fails when both callbacks ran and also when neither
  // did. A refusal with an empty text would count as none.
  fuzz::check(handled != !refusal.empty(), "the handler runs exactly when nothing is refused");
  if (!handled) {
    bool named = false;
    // These keys must match the readers passed above, or a proper refusal would be reported as
    // unnamed.
    for (const char* key : {"text", "optionalText", "flag", "number", "mutation"})
      named = named || refusal.starts_with(std::string("invalid args `") + key + "` for command `fuzz_command`: ");
    fuzz::check(named, "a refusal names the argument and the command");
  }
  return 0;
}
