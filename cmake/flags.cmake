# One INTERFACE target carries the language level, warnings and sanitizers for every target of ours.
add_library(relquill_flags INTERFACE)
target_compile_features(relquill_flags INTERFACE cxx_std_20)
target_compile_options(relquill_flags INTERFACE -Wall -Wextra -Wpedantic)
if(RELQUILL_WERROR)
    target_compile_options(relquill_flags INTERFACE -Werror)
endif()
if(RELQUILL_SANITIZE)
    target_compile_options(relquill_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
    target_link_options(relquill_flags INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(relquill_flags INTERFACE ${PROJECT_SOURCE_DIR}/src
                                                    ${PROJECT_BINARY_DIR}/generated)
