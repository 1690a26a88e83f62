#pragma once
// Deep links of the configured schemes, announced as "deep-link://new-url". Reading them from
// the command line is not built yet: for now the facility accepts none.
#include "platform/app.h"

namespace voram::platform {

class DeepLink : public Facility {
 public:
  std::string_view name() const override { return "deep-link"; }
  Status initialise(FacilityContext&) override { return success(); }
};

}  // namespace voram::platform
