#pragma once
// The process entry and start-up: the installer hook, then the application's assembly, the
// context-creation thread, the build and the event loop.
#include <string>
#include <vector>

#include "platform/webview/app_context.h"
#include "platform/webview/app_handle.h"
#include "platform/result.h"

namespace voram {

// Runs the installer start-up hook, then run. Returns the process's exit code.
int program_entry(int argc, char** argv);

// Assembles, builds and runs the application; returns once the event loop has ended (0 when
// the last window closed), or 101 when the application context or the application could not be
// made.
int run(std::vector<std::string> args);

// Body of the context-creation thread.
platform::AppContext context_build_thread_entry(platform::EmbeddedAssets assets);

// Runs `entry` on a thread of its own with an 8 MiB stack and waits for it. An error when the
// thread cannot start or its work fails; the text is the line start-up writes before exit 101.
Result<platform::AppContext> build_context_on_thread(
    platform::EmbeddedAssets assets,
    platform::AppContext (*entry)(platform::EmbeddedAssets) = context_build_thread_entry);

// The setup hook: runs once on the main thread after the window "main" exists.
void setup(const platform::AppHandle& app);

}  // namespace voram
