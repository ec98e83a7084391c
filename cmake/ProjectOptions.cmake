# One INTERFACE target carries the warnings, and in the test build the sanitizers, to every
# target of the project; no folder repeats them.
add_library(ppm_options INTERFACE)
target_compile_options(ppm_options INTERFACE -Wall -Wextra -Wpedantic)

option(PPM_WARNINGS_AS_ERRORS "Treat every warning as an error (the test build)" OFF)
if(PPM_WARNINGS_AS_ERRORS)
  target_compile_options(ppm_options INTERFACE -Werror)
endif()

# The platform-free libraries take the stricter warnings on their own sources: the meter's
# arithmetic is all 32-bit integers, and a silent narrowing or a shadowed name there is a fault.
add_library(ppm_strict INTERFACE)
target_compile_options(ppm_strict INTERFACE -Wshadow -Wconversion)

if(PPM_SANITIZE)
  # -fno-sanitize-recover makes undefined behaviour fail the test instead of printing a line.
  set(PPM_SANITIZER_FLAGS
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  target_compile_options(ppm_options INTERFACE ${PPM_SANITIZER_FLAGS})
  target_link_options(ppm_options INTERFACE ${PPM_SANITIZER_FLAGS})
endif()
