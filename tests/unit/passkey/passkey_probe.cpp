// One program run of a passkey command on the desktop's platform authenticator (the Secret
// Service and the consent dialog), for the tests that need separate processes:
//   passkey_probe register|authenticate ORIGIN CHALLENGE-JSON
// prints {"value": record} or {"error": text}.
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "signin/passkey_commands.h"

int main(int argc, char** argv) {
  if (argc != 4 || !gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "usage: passkey_probe register|authenticate ORIGIN CHALLENGE-JSON (with a display)\n");
    return 2;
  }
  using namespace voram;
  const std::string command = argv[1];
  const auto challenge = nlohmann::json::parse(argv[3], nullptr, false);
  CommandResult result = CommandResult::error("unknown command " + command);
  if (command == "register") {
    auto read = signin::read_passkey_creation_challenge(challenge);
    result = read ? signin::passkey_register(read.value(), argv[2]) : CommandResult::error(read.error());
  } else if (command == "authenticate") {
    auto read = signin::read_passkey_request_challenge(challenge);
    result = read ? signin::passkey_authenticate(read.value(), argv[2]) : CommandResult::error(read.error());
  }
  nlohmann::ordered_json out;
  if (result.ok()) {
    out["value"] = result.json();
  } else {
    out["error"] = result.error_text();
  }
  std::puts(out.dump().c_str());
  return 0;
}
