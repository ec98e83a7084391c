# One INTERFACE target carries the warnings, and in the test build the sanitizers, to every
# target of the project; no folder repeats them.
add_library(ppm_options INTERFACE)
target_compile_options(ppm_options INTERFACE -Wall -Wextra -Wpedantic)

option(PPM_WARNINGS_AS_ERRORS "Treat every warning as an error (the test build)" OFF)
if(PPM_WARNINGS_AS_ERRORS)
  target_compile_options(ppm_options INTERFACE -Werror)
endif()

# Every production target takes the stricter warnings on its own sources: the meter's arithmetic
# is all 32-bit integers, and a silent narrowing or a shadowed name is a fault there as much as in
# the window, device and settings code around it.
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
