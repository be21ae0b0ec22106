# ETAPE3_HARDEN=ON (the default): the protections a distribution builds
# with, on every target. The stack is protected and probed, the control flow
# marked for the processor's checks on x86-64, the C library's buffer checks
# on in optimised builds, the program position-independent and its
# relocations read-only and bound at start. On Windows: a stack protector and
# an image that moves (ASLR, with 64-bit entropy) and runs no data.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

if(NOT ETAPE3_HARDEN OR MSVC)
  return()
endif()

add_compile_options(-fstack-protector-strong)
if(WIN32)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--high-entropy-va)
  return()
endif()

check_cxx_compiler_flag(-fstack-clash-protection ETAPE3_HAS_STACK_CLASH)
if(ETAPE3_HAS_STACK_CLASH)
  add_compile_options(-fstack-clash-protection)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  add_compile_options(-fcf-protection)
  # Every object of ours carries the IBT and SHSTK notes, but the C
  # library's start files on Debian 12 carry none, and one object without
  # them takes the marks off the program. Their code calls and returns as
  # a shadow stack expects, so the linker is told to keep that mark; it
  # has no end-branch where an indirect jump may land (_init in crti.o),
  # so the program does not claim IBT, which a kernel that enforces it
  # would stop at start.
  add_link_options(-Wl,-z,shstk)
endif()

# Level 3 where the compiler and the C library give it (g++ 12 with glibc
# 2.34 and later), else 2. The sanitizers check buffers themselves.
if(NOT ETAPE3_SANITIZE AND NOT ETAPE3_FUZZ)
  set(CMAKE_REQUIRED_FLAGS "-O2 -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles([[
    #include <cstdio>
    #if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
    #error no third level
    #endif
    int main() { return 0; }
  ]] ETAPE3_HAS_FORTIFY_3)
  unset(CMAKE_REQUIRED_FLAGS)
  if(ETAPE3_HAS_FORTIFY_3)
    set(fortify_level 3)
  else()
    set(fortify_level 2)
  endif()
  # Only where the code is optimised, which the checks need; a level given
  # in CXXFLAGS is replaced, not redefined.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${fortify_level}>")
endif()

# Position-independent programs, unless linked statically (the cross
# builds), where the C library's start-up code is not.
if(NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-static")
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)
