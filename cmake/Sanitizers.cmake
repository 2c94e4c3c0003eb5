# Sanitizer builds compile everything (JUCE included) with the same flags, in a build
# folder of their own. The fuzzers share the address build: with NOTEWEFT_BUILD_FUZZERS the
# whole tree also gets libFuzzer's coverage instrumentation (fuzzer-no-link), so the tests
# and the fuzz targets link the same compiled JUCE. Only the fuzz targets link libFuzzer.
# "undefined" alone is for long fuzz runs: without AddressSanitizer's bookkeeping the
# fuzzers run several times faster, and still stop at any undefined behaviour.
set(_noteweft_sanitize "")
if(NOTEWEFT_SANITIZER STREQUAL "address")
    set(_noteweft_sanitize "address,undefined")
elseif(NOTEWEFT_SANITIZER STREQUAL "undefined")
    set(_noteweft_sanitize "undefined")
elseif(NOTEWEFT_SANITIZER STREQUAL "thread")
    set(_noteweft_sanitize "thread")
elseif(NOT NOTEWEFT_SANITIZER STREQUAL "")
    message(FATAL_ERROR "NOTEWEFT_SANITIZER must be address, undefined, thread or empty")
endif()

if(NOTEWEFT_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "NOTEWEFT_BUILD_FUZZERS needs clang (configure with CC=clang CXX=clang++)")
    endif()
    if(NOT NOTEWEFT_SANITIZER MATCHES "^(address|undefined)$")
        message(FATAL_ERROR "NOTEWEFT_BUILD_FUZZERS needs NOTEWEFT_SANITIZER=address or undefined")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(_noteweft_sanitize)
    add_compile_options(-fsanitize=${_noteweft_sanitize} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_noteweft_sanitize})
    if(NOTEWEFT_SANITIZER MATCHES "^(address|undefined)$")
        # Every finding is fatal: a test or fuzz run that hits undefined behaviour fails.
        add_compile_options(-fno-sanitize-recover=all)
        add_link_options(-fno-sanitize-recover=all)
    endif()
    # Line tables give readable reports at a fraction of the cost of full debug info.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
endif()
