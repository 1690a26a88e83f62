#pragma once
// The background update check: find a newer release on the channel's feed, download it, have the
// updater apply it once this process has ended, and tell every window with "update://ready".
#include <string>
#include <string_view>

#include "platform/webview/app_handle.h"
#include "platform/result.h"

namespace voram::updates {

// UPDATE_BASE_URL + channel + "-" + platform; refused when the channel is not a plain name, as
// it would otherwise change the request's path or query.
Result<std::string> feed_address(std::string_view channel);

// Starts one detached update-check thread; a thread that cannot start is fatal.
void spawn_update_check(platform::AppHandle app);

// The thread's body: one check, and "update check failed: {error}" on standard error on failure.
void update_check_worker(platform::AppHandle app);

Status check_and_stage_update(const platform::AppHandle& app);

}  // namespace voram::updates
