# Warnings for the project's own targets only; third-party headers come in as SYSTEM includes.
add_library(rosefall_warnings INTERFACE)
target_compile_options(rosefall_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(ROSEFALL_WERROR)
  target_compile_options(rosefall_warnings INTERFACE -Werror)
endif()
