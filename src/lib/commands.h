#pragma once
// The command dispatcher: every call of the web application's own commands arrives here.
#include "lib/command_result.h"
#include "platform/webview/app.h"

namespace voram {

// True when `invoke` names a command of the table (the call is then settled, resolved or
// rejected); false for any other name, which the application rejects "Command {name} not found".
bool invoke_handler(platform::Invoke& invoke);

}  // namespace voram
