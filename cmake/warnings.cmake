# The project's warnings, kept clean: link etape3_warnings (PRIVATE) into a target.
add_library(etape3_warnings INTERFACE)
if(MSVC)
  target_compile_options(etape3_warnings INTERFACE /W4)
else()
  target_compile_options(etape3_warnings INTERFACE -Wall -Wextra -Wconversion -Wshadow -Wpedantic)
endif()
