/*
 * Answers the cursor call with null and ignores both arguments.
 */
#include "lib/branded_cursor.h"

namespace voram {

CommandResult set_branded_cursor(platform::Window&, bool) { return CommandResult::value(); }

}  // namespace voram
