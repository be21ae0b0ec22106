# ETAPE3_FUZZ=ON: libFuzzer coverage and the sanitizers on every target, so
# that the fuzz_* programs see into the project's code.
if(ETAPE3_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ETAPE3_FUZZ needs clang++: cmake -DCMAKE_CXX_COMPILER=clang++ ...")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -g)
  add_link_options(-fsanitize=address,undefined)
endif()
