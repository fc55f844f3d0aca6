# One place for the warning flags: every project target links zelton::warnings.
add_library(zelton_warnings INTERFACE)
add_library(zelton::warnings ALIAS zelton_warnings)
target_compile_options(zelton_warnings INTERFACE -Wall -Wextra)
if(ZELTON_WERROR)
  target_compile_options(zelton_warnings INTERFACE -Werror)
endif()
