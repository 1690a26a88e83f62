#pragma once
// One running instance per user: a later launch hands its working directory and arguments to
// the running instance and ends. The hand-over itself is not built yet, so for now every launch
// runs as an instance of its own and the callback is never called.
#include <functional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace voram::platform {

class SingleInstance : public Facility {
 public:
  using SecondInstanceCallback =
      std::function<void(const AppHandle& app, std::vector<std::string> args, std::string cwd)>;
  explicit SingleInstance(SecondInstanceCallback on_second_instance = {})
      : on_second_instance_(std::move(on_second_instance)) {}
  std::string_view name() const override { return "single-instance"; }
  Status initialise(FacilityContext&) override { return success(); }

 private:
  SecondInstanceCallback on_second_instance_;
};

}  // namespace voram::platform
