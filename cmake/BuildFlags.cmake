# Warnings and sanitizer switches shared by every target of the project.
add_library(bolvexa_build_flags INTERFACE)
target_compile_options(bolvexa_build_flags INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 warns falsely about overlapping copies inside std::string's operator+ once it inlines at -O2 (its bug
# 105329); later compilers do not.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(bolvexa_build_flags INTERFACE -Wno-restrict)
endif()
if(BOLVEXA_WERROR)
    target_compile_options(bolvexa_build_flags INTERFACE -Werror)
endif()
if(BOLVEXA_SANITIZE)
    target_compile_options(bolvexa_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                         -fno-omit-frame-pointer
                                                         # GCC 12 warns falsely inside the standard library when
                                                         # instrumenting it.
                                                         -Wno-maybe-uninitialized)
    target_link_options(bolvexa_build_flags INTERFACE -fsanitize=address,undefined)
endif()
