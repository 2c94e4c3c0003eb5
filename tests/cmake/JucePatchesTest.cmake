# The JUCE patches through cmake/JucePatches.cmake, as a ctest test run with cmake -P:
#   1. they apply to the JUCE this build uses (NOTEWEFT_JUCE_MODULES_DIR), in a copy, and leave
#      that JUCE as it was;
#   2. a JUCE they do not fit stops the configure with a message that names the patch and the
#      JUCE, and leaves no half-patched copy behind.
# Run as: cmake -DNOTEWEFT_JUCE_MODULES_DIR=... -DPATCHES=<patch;...> -DWORK=... -P JucePatchesTest.cmake
# (the test runs itself again with -DSTAGE=apply for each JUCE, since a failed configure ends
# the script).

if(STAGE STREQUAL "apply")
    include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/JucePatches.cmake)
    set(CMAKE_BINARY_DIR "${WORK}")
    set(NOTEWEFT_JUCE_VERSION "under test")
    noteweft_patch_juce_modules(MODULES_DIR "${MODULES}" PATCHES ${PATCHES})
    return()
endif()

function(apply_to modules work result_var output_var)
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -DSTAGE=apply "-DMODULES=${modules}" "-DPATCHES=${PATCHES}" "-DWORK=${work}"
                -P "${CMAKE_CURRENT_LIST_FILE}"
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    set(${result_var} "${result}" PARENT_SCOPE)
    set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(client juce_audio_plugin_client/LV2/juce_LV2_Client.cpp)
set(hosting juce_audio_processors/format_types/juce_LV2PluginFormat.cpp)

# 1. The JUCE in use.
file(SHA256 "${NOTEWEFT_JUCE_MODULES_DIR}/${client}" client_before)
apply_to("${NOTEWEFT_JUCE_MODULES_DIR}" "${WORK}/in-use" result output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the patch does not apply to the JUCE in use:\n${output}")
endif()
file(READ "${WORK}/in-use/juce-patched/modules/${client}" patched)
string(FIND "${patched}" "void endCycle (uint32_t numSamples)" found)
string(FIND "${patched}" "rangedParam->convertFrom0to1 (normalised)" found_scale_points)
if(found EQUAL -1 OR found_scale_points EQUAL -1)
    message(FATAL_ERROR "the patched copy lacks the patch")
endif()
file(SHA256 "${NOTEWEFT_JUCE_MODULES_DIR}/${client}" client_after)
if(NOT client_before STREQUAL client_after)
    message(FATAL_ERROR "the JUCE in use was changed")
endif()

# 2. A JUCE whose LV2 wrapper is not the one the patch was made for.
foreach(path IN ITEMS ${client} ${hosting})
    file(READ "${NOTEWEFT_JUCE_MODULES_DIR}/${path}" content)
    string(REPLACE "class PlayHead : public AudioPlayHead" "class TransportHead : public AudioPlayHead"
           content "${content}")
    file(WRITE "${WORK}/other-juce/${path}" "${content}")
endforeach()
apply_to("${WORK}/other-juce" "${WORK}/other" result output)
if(result EQUAL 0)
    message(FATAL_ERROR "the patch claims to apply to a JUCE it does not fit")
endif()
list(GET PATCHES 0 first_patch)
get_filename_component(patch_name "${first_patch}" NAME)
# CMake wraps the message's lines: look for its parts.
string(REGEX REPLACE "[ \n]+" " " flat "${output}")
string(FIND "${flat}" "The JUCE patch ${patch_name} does not apply" named)
string(FIND "${flat}" "${WORK}/other-juce" named_juce)
string(FIND "${flat}" "Hunk #1 FAILED" reason)
if(named EQUAL -1 OR named_juce EQUAL -1 OR reason EQUAL -1)
    message(FATAL_ERROR "the failure does not say which patch and which JUCE:\n${output}")
endif()
if(EXISTS "${WORK}/other/juce-patched")
    message(FATAL_ERROR "a half-patched copy was left behind")
endif()
message(STATUS "JUCE patches: apply to the JUCE in use, and stop clearly on another")
