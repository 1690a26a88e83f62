#pragma once
#include "lib/command_result.h"
#include "platform/webview/window.h"

namespace voram {

// The web application draws the branded cursor itself and only tells the native side whether it
// is on; nothing changes here.
CommandResult set_branded_cursor(platform::Window& window, bool enabled);

}  // namespace voram
