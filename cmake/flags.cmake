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
if(RELQUILL_TSAN)
    target_compile_options(relquill_flags INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(relquill_flags INTERFACE -fsanitize=thread)
endif()
if(RELQUILL_FUZZ)
    # Coverage for every file of ours; the fuzzer's own main is linked into the fuzz targets alone.
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "RELQUILL_FUZZ needs clang (libFuzzer): configure with CMAKE_CXX_COMPILER=clang++-16")
    endif()
    target_compile_options(relquill_flags INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                    -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(relquill_flags INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(relquill_flags INTERFACE ${PROJECT_SOURCE_DIR}/src
                                                    ${PROJECT_BINARY_DIR}/generated)
