# noteweft_add_juce_library(<name> DEFINITIONS <definition>...)
#
# A static library of the JUCE modules the project uses, compiled once with the given
# definitions. The modules are linked privately, which keeps their sources here; their headers
# and the definitions are passed on without the sources, so linking the library never compiles
# JUCE again.
#
# A build tree has two: the product's, built with the plug-in's own definitions, and the one the
# tools and tests use, which adds plug-in hosting and modal loops. A binary links exactly one of
# them: each names itself in NOTEWEFT_JUCE, a property that must agree across a binary's link
# dependencies, so CMake refuses a target that would link two copies of JUCE.
function(noteweft_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})

    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_gui_extra
        PUBLIC
            juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden
        INTERFACE_NOTEWEFT_JUCE ${name})
    set_property(TARGET ${name} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING NOTEWEFT_JUCE)

    # Debian's JUCE takes the image codecs from the system libraries.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()
