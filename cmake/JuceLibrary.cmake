# JUCE, compiled into static libraries of our own.
#
# A build tree has two JUCE builds: the product's, with the plug-in's own definitions, and the
# one the tools and tests use, which adds plug-in hosting and modal loops. Those options change
# only the upper modules (events, GUI, plug-in formats); juce_core and juce_audio_basics come
# out the same either way, so both builds share one compiled copy of them, which the engine
# links too.
#
# The modules are linked privately, which keeps their sources in these libraries; their headers
# and definitions are passed on without the sources, so linking a library never compiles JUCE
# again.

set(NOTEWEFT_JUCE_CORE_MODULES juce_core juce_audio_basics)

# noteweft_add_juce_core_library(<name> DEFINITIONS <definition>...)
#
# juce_core and juce_audio_basics, compiled once with the given definitions. Every other target
# of this directory that links the two modules leaves their sources to this library (they are
# marked header-only here, and this library compiles them through files that include them).
function(noteweft_add_juce_core_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})

    add_library(${name} STATIC)
    foreach(module IN LISTS NOTEWEFT_JUCE_CORE_MODULES)
        get_target_property(module_parent juce::${module} INTERFACE_JUCE_MODULE_PATH)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        foreach(source IN LISTS module_sources)
            file(RELATIVE_PATH relative_source "${module_parent}" "${source}")
            get_filename_component(file_name "${source}" NAME)
            set(including_source "${CMAKE_CURRENT_BINARY_DIR}/${name}/${file_name}")
            file(CONFIGURE OUTPUT "${including_source}" CONTENT "#include <${relative_source}>\n")
            target_sources(${name} PRIVATE "${including_source}")
            set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY TRUE)
        endforeach()
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()
    target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# noteweft_add_juce_library(<name> CORE <core library> DEFINITIONS <definition>...)
#
# The other JUCE modules the project uses, compiled once with the given definitions, on top of
# the shared core library. A binary links exactly one of these: each names itself in
# NOTEWEFT_JUCE, a property that must agree across a binary's link dependencies, so CMake refuses
# a target that would link two copies of JUCE.
function(noteweft_add_juce_library name)
    cmake_parse_arguments(ARG "" "CORE" "DEFINITIONS" ${ARGN})

    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE
            juce::juce_audio_utils
            juce::juce_audio_processors
            juce::juce_gui_extra
        PUBLIC
            ${ARG_CORE}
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
