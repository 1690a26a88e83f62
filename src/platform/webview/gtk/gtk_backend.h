#pragma once
// The GTK 3 + WebKitGTK 4.1 backend: one web context with a persistent website-data manager
// shared by every window, the app protocol as a secure, CORS-enabled custom scheme, one user
// content manager per web view with the page scripts and the IPC channel "voram".
#include <memory>

#include "platform/webview/backend.h"

namespace voram::platform {

struct GtkBackendOptions {
  // Lets WebKitWebDriver drive the program (test builds only).
  bool automation = false;
  std::string automation_name = "voram";
  std::string automation_version;
};

std::unique_ptr<Backend> make_gtk_backend(GtkBackendOptions options);

}  // namespace voram::platform
