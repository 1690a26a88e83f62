// Runs one sign-in command against the system's credential store and prints its outcome, so the
// keyring tests can check what survives from one process to the next.
//   session_probe save TOKEN [DEVICE] | load | clear | fingerprint
#include <cstdio>
#include <optional>
#include <string>

#include "platform/credentials/credential_store.h"
#include "signin/device_fingerprint.h"
#include "signin/session_store.h"

int main(int argc, char** argv) {
  using namespace voram;
  auto& store = platform::system_credential_store();
  const std::string command = argc > 1 ? argv[1] : "";
  std::optional<CommandResult> result;
  if (command == "save" && argc >= 3)
    result = signin::session_save(store, argv[2], argc > 3 ? std::optional<std::string>(argv[3]) : std::nullopt);
  else if (command == "load")
    result = signin::session_load(store);
  else if (command == "clear")
    result = signin::session_clear(store);
  else if (command == "fingerprint")
    result = signin::get_device_fingerprint(store);
  if (!result) {
    std::fprintf(stderr, "usage: session_probe save TOKEN [DEVICE] | load | clear | fingerprint\n");
    return 2;
  }
  std::printf("%s\n", result->serialise().c_str());
  return result->ok() ? 0 : 1;
}
