#pragma once
// Fixtures of the layout tests: those of every suite, and nested JSON.
#include <string>

#include "test_support.h"

namespace voram::layout::testing {

using test::read_file;
using test::RecordingSink;
using test::ScratchFolder;
using test::write_file;

// `depth` arrays nested in one another: "[[[]]]" for 3.
inline std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace voram::layout::testing
