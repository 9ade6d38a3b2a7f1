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
# BOLVEXA_SANITIZE: ON (or address) for AddressSanitizer with UndefinedBehaviorSanitizer, thread for
# ThreadSanitizer; the two cannot be combined.
string(TOLOWER "${BOLVEXA_SANITIZE}" bolvexa_sanitize)
if(bolvexa_sanitize STREQUAL "thread")
    target_compile_options(bolvexa_build_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer
                                                         -Wno-maybe-uninitialized
                                                         # GCC 12 warns that TSan does not see
                                                         # std::atomic_thread_fence, which Qt's headers use.
                                                         -Wno-tsan)
    target_link_options(bolvexa_build_flags INTERFACE -fsanitize=thread)
elseif(BOLVEXA_SANITIZE)
    target_compile_options(bolvexa_build_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                         -fno-omit-frame-pointer
                                                         # GCC 12 warns falsely inside the standard library when
                                                         # instrumenting it.
                                                         -Wno-maybe-uninitialized)
    target_link_options(bolvexa_build_flags INTERFACE -fsanitize=address,undefined)
endif()
