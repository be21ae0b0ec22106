# The project's warnings: link etape3_warnings (PRIVATE) into a target. They
# are clean under g++ and clang alike; scripts/check builds with
# -DETAPE3_WERROR=ON under both, so that they stay so.
option(ETAPE3_WERROR "Make the project's warnings errors" OFF)
add_library(etape3_warnings INTERFACE)
if(MSVC)
  target_compile_options(etape3_warnings INTERFACE /W4 $<$<BOOL:${ETAPE3_WERROR}>:/WX>)
else()
  target_compile_options(etape3_warnings INTERFACE -Wall -Wextra -Wconversion -Wshadow -Wpedantic
                                                   $<$<BOOL:${ETAPE3_WERROR}>:-Werror>)
endif()
