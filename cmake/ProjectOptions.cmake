# One INTERFACE target carries the warnings, and in the test build the sanitizers, to every
# target of the project; no folder repeats them.
add_library(ppm_options INTERFACE)
target_compile_options(ppm_options INTERFACE -Wall -Wextra -Wpedantic)

if(PPM_SANITIZE)
  # -fno-sanitize-recover makes undefined behaviour fail the test instead of printing a line.
  set(PPM_SANITIZER_FLAGS
      -fsanitize=address,undefined,float-cast-overflow
      -fno-sanitize-recover=all
      -fno-omit-frame-pointer)
  target_compile_options(ppm_options INTERFACE ${PPM_SANITIZER_FLAGS})
  target_link_options(ppm_options INTERFACE ${PPM_SANITIZER_FLAGS})
endif()
