# JUCE, compiled into static libraries of our own.
#
# A build tree has two JUCE builds: the product's, with the plug-in's own definitions, and the
# one the tools and tests use, which adds plug-in hosting and modal loops. Those options change
# the compiled code of three modules: juce_events (runDispatchLoopUntil), juce_gui_basics (the
# modal menus and dialogs, which JUCE's VST3 hosting calls) and juce_audio_processors (the
# plug-in hosting). In the other modules' headers they add functions and classes (and default
# arguments) but change no class layout, and those modules' sources compile modal code only in
# functions that nothing here calls. So everything else is compiled once per build tree, with
# the plug-in's own definitions, and shared:
#   - juce_core and juce_audio_basics, a library of their own, which the engine links too;
#   - the graphics, data, GUI extras, audio device, file format and audio utility modules, an
#     object library whose objects both JUCE builds archive (each archive then holds the whole
#     of its JUCE above the core, so the static linker never has to come back to an earlier
#     archive). A tool calling a modal function of these modules fails to link.
#
# The modules are linked privately, which keeps their sources in these libraries; their headers
# and definitions are passed on without the sources, so linking a library never compiles JUCE
# again. The library that compiles a module does so through files that include its sources,
# which are marked header-only for every other target of this directory.

set(NOTEWEFT_JUCE_CORE_MODULES juce_core juce_audio_basics)
set(NOTEWEFT_JUCE_SHARED_MODULES juce_data_structures juce_graphics juce_gui_extra juce_audio_formats
    juce_audio_devices juce_audio_utils)
set(NOTEWEFT_JUCE_OWN_MODULES juce_events juce_gui_basics juce_audio_processors)

# Compiles the sources of the given modules into `name` through including files, and leaves them
# out of every other target of this directory.
function(_noteweft_compile_juce_modules name)
    foreach(module IN LISTS ARGN)
        get_target_property(module_parent juce::${module} INTERFACE_JUCE_MODULE_PATH)
        get_target_property(module_sources juce::${module} INTERFACE_SOURCES)
        foreach(source IN LISTS module_sources)
            # A patched module's source is compiled from its copy in the build tree.
            file(RELATIVE_PATH relative_source "${module_parent}" "${source}")
            if(relative_source MATCHES "^\\.\\./")
                set(include_line "#include \"${source}\"")
            else()
                set(include_line "#include <${relative_source}>")
            endif()
            get_filename_component(file_name "${source}" NAME)
            set(including_source "${CMAKE_CURRENT_BINARY_DIR}/${name}/${file_name}")
            file(CONFIGURE OUTPUT "${including_source}" CONTENT "${include_line}\n")
            target_sources(${name} PRIVATE "${including_source}")
            set_source_files_properties("${source}" PROPERTIES HEADER_FILE_ONLY TRUE)
        endforeach()
        target_link_libraries(${name} PRIVATE juce::${module})
    endforeach()
    set_target_properties(${name} PROPERTIES
        VISIBILITY_INLINES_HIDDEN TRUE
        C_VISIBILITY_PRESET hidden
        CXX_VISIBILITY_PRESET hidden)
endfunction()

# noteweft_add_juce_core_library(<name> DEFINITIONS <definition>...)
#
# juce_core and juce_audio_basics, compiled once with the given definitions.
function(noteweft_add_juce_core_library name)
    cmake_parse_arguments(ARG "" "" "DEFINITIONS" ${ARGN})

    add_library(${name} STATIC)
    _noteweft_compile_juce_modules(${name} ${NOTEWEFT_JUCE_CORE_MODULES})
    target_link_libraries(${name} PUBLIC juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    target_include_directories(${name} INTERFACE
        $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} INTERFACE
        $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
endfunction()

# noteweft_add_juce_shared_modules(<name> CORE <core library> DEFINITIONS <definition>...)
#
# The modules both JUCE builds share above the core, compiled once with the given definitions
# into an object library for noteweft_add_juce_library.
function(noteweft_add_juce_shared_modules name)
    cmake_parse_arguments(ARG "" "CORE" "DEFINITIONS" ${ARGN})

    add_library(${name} OBJECT)
    _noteweft_compile_juce_modules(${name} ${NOTEWEFT_JUCE_SHARED_MODULES})
    target_link_libraries(${name} PRIVATE ${ARG_CORE} juce::juce_recommended_config_flags)
    target_compile_definitions(${name} PRIVATE ${ARG_DEFINITIONS})
    # Debian's JUCE takes the image codecs from the system libraries.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PRIVATE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()

# noteweft_add_juce_library(<name> CORE <core library> SHARED <shared modules>
#                           DEFINITIONS <definition>...)
#
# A JUCE build: juce_events, juce_gui_basics and juce_audio_processors compiled with the given
# definitions (the modules that hosting and modal loops change), and the shared modules'
# objects, on top of the core library. A binary links exactly one of these:
# each names itself in NOTEWEFT_JUCE, a property that must agree across a binary's link
# dependencies, so CMake refuses a target that would link two copies of JUCE.
function(noteweft_add_juce_library name)
    cmake_parse_arguments(ARG "" "CORE;SHARED" "DEFINITIONS" ${ARGN})

    add_library(${name} STATIC $<TARGET_OBJECTS:${ARG_SHARED}>)
    _noteweft_compile_juce_modules(${name} ${NOTEWEFT_JUCE_OWN_MODULES})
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
    set_target_properties(${name} PROPERTIES INTERFACE_NOTEWEFT_JUCE ${name})
    set_property(TARGET ${name} APPEND PROPERTY COMPATIBLE_INTERFACE_STRING NOTEWEFT_JUCE)

    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(${name} PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()
