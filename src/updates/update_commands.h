#pragma once
// The web application's two update commands.
#include <string>

#include "lib/command_result.h"
#include "platform/webview/app_handle.h"
#include "updates/update_state.h"

namespace voram::updates {

// Stores the channel (any text, unchanged) and starts a check when it differs byte for byte from
// the stored one. Answers null, or "channel state poisoned".
CommandResult set_update_channel(const platform::AppHandle& app, UpdateChannel& channel, const std::string& name);

// Hands the staged release to the updater (interactive, restarting the program) and ends the
// process with code 0 once the layouts are written. Answers only when that fails: "update state
// poisoned", "no update staged" or the update framework's text.
CommandResult apply_update(const platform::AppHandle& app, PendingUpdate& pending);

}  // namespace voram::updates
