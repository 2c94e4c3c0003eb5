# JUCE comes from a checkout given by path (Windows, macOS, or a pinned version), or from
# the installed package (Debian's juce-modules-source), whose config accepts only its
# exact version, so the version is checked here.
set(NOTEWEFT_REQUIRED_JUCE_MAJOR 7)

if(NOTEWEFT_JUCE_DIR)
    if(NOT EXISTS "${NOTEWEFT_JUCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "NOTEWEFT_JUCE_DIR (${NOTEWEFT_JUCE_DIR}) is not a JUCE checkout")
    endif()
    file(STRINGS "${NOTEWEFT_JUCE_DIR}/CMakeLists.txt" _juce_project_line
         REGEX "project\\(JUCE VERSION [0-9.]+")
    string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" NOTEWEFT_JUCE_VERSION "${_juce_project_line}")
    add_subdirectory("${NOTEWEFT_JUCE_DIR}" "${CMAKE_BINARY_DIR}/JUCE" EXCLUDE_FROM_ALL)
else()
    find_package(JUCE CONFIG REQUIRED)
    set(NOTEWEFT_JUCE_VERSION "${JUCE_VERSION}")
endif()

string(REGEX MATCH "^[0-9]+" _juce_major "${NOTEWEFT_JUCE_VERSION}")
if(NOT _juce_major STREQUAL NOTEWEFT_REQUIRED_JUCE_MAJOR)
    message(FATAL_ERROR "Noteweft needs JUCE ${NOTEWEFT_REQUIRED_JUCE_MAJOR}, found '${NOTEWEFT_JUCE_VERSION}'")
endif()
message(STATUS "Noteweft: JUCE ${NOTEWEFT_JUCE_VERSION}")

# Our fixes to JUCE's LV2 wrapper and LV2 hosting (the host's time in LV2 hosts, the values of
# the choices' scale points), applied to copies in the build tree; NOTEWEFT_JUCE_MODULES_DIR is
# the modules folder of the JUCE in use.
include(${CMAKE_CURRENT_LIST_DIR}/JucePatches.cmake)
get_target_property(NOTEWEFT_JUCE_MODULES_DIR juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
noteweft_patch_juce_modules(
    MODULES_DIR "${NOTEWEFT_JUCE_MODULES_DIR}"
    PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-patches/lv2-host-time.patch"
            "${CMAKE_CURRENT_LIST_DIR}/juce-patches/lv2-scale-points.patch"
    COMPILED_SOURCES
        juce_audio_plugin_client_LV2:juce_audio_plugin_client/juce_audio_plugin_client_LV2.cpp
        juce_audio_processors:juce_audio_processors/juce_audio_processors.cpp)

if(MSVC)
    set(NOTEWEFT_WARNING_FLAGS /W4)
else()
    set(NOTEWEFT_WARNING_FLAGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Wno-missing-field-initializers)
endif()

function(noteweft_enable_warnings target)
    target_compile_options(${target} PRIVATE ${NOTEWEFT_WARNING_FLAGS})
endfunction()

# The plug-in target also compiles JUCE's module sources; the warning flags go only to the
# project's own files there, so the build shows our warnings and not the framework's.
function(noteweft_enable_warnings_for_own_sources target source_dir)
    file(GLOB_RECURSE own_sources CONFIGURE_DEPENDS "${source_dir}/*.cpp")
    set_source_files_properties(${own_sources} TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS "${NOTEWEFT_WARNING_FLAGS}")
endfunction()
