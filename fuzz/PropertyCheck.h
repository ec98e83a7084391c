#pragma once
// What a harness does when a property fails: it names the property on standard error and aborts,
// which libFuzzer reports as a crash, saving the input that broke it. Not assert(): the fuzz
// build is optimised with NDEBUG, and a property must be checked there too.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ppm::fuzz {

[[noreturn]] inline void PropertyFailed(const std::string& property) {
  std::fprintf(stderr, "\nproperty failed: %s\n", property.c_str());
  std::abort();
}

inline void Require(bool holds, const char* property) {
  if (!holds) PropertyFailed(property);
}

}  // namespace ppm::fuzz
