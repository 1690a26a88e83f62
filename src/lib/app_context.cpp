/*
 * Joins the generated configuration with the embedded files the caller passes in.
 */
#include "lib/app_context.h"

#include "lib/app_config.h"

namespace voram {

platform::AppContext build_app_context(platform::EmbeddedAssets assets) {
  platform::AppContext context = config::configured_context();
  context.assets = assets;
  return context;
}

}  // namespace voram
