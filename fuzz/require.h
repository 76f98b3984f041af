// A broken expectation in a fuzz target: abort, so that libFuzzer keeps the input.
#pragma once

#include <cstdlib>

namespace zetl::fuzz {

inline void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace zetl::fuzz
