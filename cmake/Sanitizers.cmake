# Sanitizer builds compile everything (JUCE included) with the same flags, in a build
# folder of their own.
if(NOTEWEFT_SANITIZER STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(NOTEWEFT_SANITIZER STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT NOTEWEFT_SANITIZER STREQUAL "")
    message(FATAL_ERROR "NOTEWEFT_SANITIZER must be address, thread or empty")
endif()
