/*
 * Routes the web application's calls to native handlers through one constant table. A row's
 * function names the arguments it needs, has call_with_args read them from the call and run the
 * handler, and gives back a CommandResult. The dispatcher finds the row by name, then either runs
 * it at once and settles the call itself, or hands it to the background, where the returned Result
 * carries the outcome.
 */
#include "lib/commands.h"

#include <string_view>

#include "layout/layout_store.h"
#include "lib/branded_cursor.h"
#include "lib/panel_windows.h"
#include "platform/webview/command_args.h"
#include "platform/credentials/credential_store.h"
#include "signin/device_fingerprint.h"
#include "signin/passkey_commands.h"
#include "signin/session_store.h"
#include "updates/update_commands.h"

namespace voram {

namespace {

using namespace platform;

// Given to call_with_args so that it can turn a text into the same kind of error a handler
// returns.
CommandResult reject(std::string text) { return CommandResult::error(std::move(text)); }

struct Command {
  std::string_view name;
  // The rows' lambdas capture nothing, so they convert to this plain pointer; that keeps the table
  // constexpr and a Command cheap to copy into background work.
  CommandResult (*run)(const ArgSource& source);
  // Commands that wait on the keyring: a busy keyring must not stop the window from drawing.
  bool in_background = false;
};

// One row per command: its name, then its handler with the arguments in reading order. Names are
// matched exactly, case included.
constexpr Command kCommands[] = {
    {"layout_get",
     [](const ArgSource& a) {
       return call_with_args(a, layout::layout_get, reject, app_handle(), state<layout::LayoutStore>("store"),
                             text("identity"));
     }},
    {"layout_set",
     [](const ArgSource& a) {
       return call_with_args(a, layout::layout_set, reject, app_handle(), state<layout::LayoutStore>("store"),
                             text("identity"), record("mutation", layout::read_layout_mutation));
     }},
    {"open_panel_window",
     [](const ArgSource& a) {
       // The four numbers may be left out of the call; open_panel_window then applies its own
       // defaults, so a call without them asks for a 480 by 680 window.
       return call_with_args(a, open_panel_window, reject, app_handle(), text("instanceId"), text("section"),
                             optional_number("x"), optional_number("y"), optional_number("width"),
                             optional_number("height"));
     }},
    {"close_panel_window",
     [](const ArgSource& a) {
       return call_with_args(a, close_panel_window, reject, app_handle(), text("instanceId"));
     }},
    {"focus_panel_window",
     [](const ArgSource& a) {
       return call_with_args(a, focus_panel_window, reject, app_handle(), text("instanceId"));
     }},
    {"set_window_opaque",
     [](const ArgSource& a) {
       // A row that asks for calling_window() must leave in_background unset, because background
       // work is given a null window.
       return call_with_args(a, set_window_opaque, reject, calling_window(), boolean("opaque"));
     }},
    {"set_branded_cursor",
     [](const ArgSource& a) {
       return call_with_args(a, set_branded_cursor, reject, calling_window(), boolean("enabled"));
     }},
    {"session_save",
     [](const ArgSource& a) {
       // The credential store does not come from the call, so this adapter adds it. The device
       // text is passed on as movable and must not be used afterwards.
       auto save = [](std::string& token, std::optional<std::string>& device) {
         return signin::session_save(system_credential_store(), token, std::move(device));
       };
       return call_with_args(a, save, reject, text("refreshToken"), optional_text("deviceId"));
     },
     true},
    {"session_load", [](const ArgSource&) { return signin::session_load(system_credential_store()); }, true},
    {"session_clear", [](const ArgSource&) { return signin::session_clear(system_credential_store()); }, true},
    {"get_device_fingerprint",
     [](const ArgSource&) { return signin::get_device_fingerprint(system_credential_store()); }, true},
    {"passkey_register",
     [](const ArgSource& a) {
       return call_with_args(
           a,
           [](const signin::PasskeyCreationChallenge& c, const std::string& o) {
             return signin::passkey_register(c, o);
           },
           reject, record("challenge", signin::read_passkey_creation_challenge), text("origin"));
     }},
    {"passkey_authenticate",
     [](const ArgSource& a) {
       return call_with_args(
           a,
           [](const signin::PasskeyRequestChallenge& c, const std::string& o) {
             return signin::passkey_authenticate(c, o);
           },
           reject, record("challenge", signin::read_passkey_request_challenge), text("origin"));
     }},
    {"set_update_channel",
     [](const ArgSource& a) {
       return call_with_args(a, updates::set_update_channel, reject, app_handle(),
                             state<updates::UpdateChannel>("state"), text("channel"));
     }},
    {"apply_update",
     [](const ArgSource& a) {
       return call_with_args(a, updates::apply_update, reject, app_handle(), state<updates::PendingUpdate>("pending"));
     }},
};

}  // namespace

bool invoke_handler(Invoke& invoke) {
  for (const Command& command : kCommands) {
    // The first row with the name wins; a second row of the same name would never run.
    if (command.name != invoke.command()) continue;
    AppHandle app = invoke.app();
    if (command.in_background) {
      // The call's arguments go with the work; these commands never read the calling window.
      invoke.answer_in_background(
          [command, args = invoke.args(), bytes = invoke.bytes_payload(), app]() -> Result<std::string> {
            // May run after invoke_handler has returned, so the work owns copies of the command,
            // arguments, bytes and handle. The copied name is still a view, but of a string
            // literal, which lives as long as the process.
            CommandResult result = command.run(ArgSource{command.name, args, bytes, app, nullptr});
            if (result.ok()) return result.serialise();
            return Error{result.error_text()};
          });
      // Handled means handed over here: the answer itself may still be on its way.
      return true;
    }
    ArgSource source{command.name, invoke.args(), invoke.bytes_payload(), app, &invoke.window()};
    CommandResult result = command.run(source);
    // A value goes out as JSON text, so a handler without one, such as set_branded_cursor,
    // resolves with null. An error goes out as its bare text, without the quotes serialise() would
    // add.
    if (result.ok()) {
      invoke.resolve(result.serialise());
    } else {
      invoke.reject(result.error_text());
    }
    return true;
  }
  return false;
}

}  // namespace voram
