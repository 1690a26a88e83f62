#pragma once
// User presence on the desktop: a modal GTK dialog naming the relying party and the account,
// with Cancel and Allow, that closes itself when the time limit passes. It runs on the main
// thread and returns when answered; the command dispatcher holds other windows' calls meanwhile.
#include "platform/webauthn/authenticator.h"

namespace voram::platform::webauthn {

class ConsentDialog : public UserPresence {
 public:
  Consent confirm(const ConsentRequest& request, std::chrono::milliseconds limit) override;
};

}  // namespace voram::platform::webauthn
