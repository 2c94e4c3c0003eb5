# Fails when a file of the engine's layers (the folders given in FOLDERS under ROOT) includes
# a plug-in or editor header, includes against the layers' order (engine -> algorithms ->
# random), climbs out of its folder, or uses a JUCE module beyond juce_core and
# juce_audio_basics. JUCE's modules share one include root, so the include lines themselves
# are read.
#   cmake -DROOT=<source folder> "-DFOLDERS=engine;algorithms;random" -P LayeringTest.cmake
cmake_minimum_required(VERSION 3.22)
set(allowed_juce_modules juce_core juce_audio_basics)
# The folders each layer may include from: its own and those below it.
set(reach_engine engine algorithms random)
set(reach_algorithms algorithms random)
set(reach_random random)
set(violations "")
foreach(folder IN LISTS FOLDERS)
    file(GLOB_RECURSE files RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    set(reach ${reach_${folder}})
    foreach(file IN LISTS files)
        file(STRINGS "${ROOT}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "include[ \t]*\"([^\"]+)\"")
                set(target "${CMAKE_MATCH_1}")
                if(target MATCHES "^\\.\\./|/\\.\\./")
                    list(APPEND violations "${file}: climbs out of its folder: ${target}")
                elseif(NOT target MATCHES "^(engine|algorithms|random)/")
                    list(APPEND violations "${file}: includes outside the engine's layers: ${target}")
                elseif(target MATCHES "^([a-z]+)/" AND NOT CMAKE_MATCH_1 IN_LIST reach)
                    list(APPEND violations "${file}: reaches up into ${CMAKE_MATCH_1}: ${target}")
                endif()
            elseif(line MATCHES "include[ \t]*<(juce_[a-z_]+)/")
                if(NOT CMAKE_MATCH_1 IN_LIST allowed_juce_modules)
                    list(APPEND violations "${file}: uses the JUCE module ${CMAKE_MATCH_1}")
                endif()
            elseif(line MATCHES "include[ \t]*<(JuceHeader|juce_[A-Za-z_]+)\\.h>")
                list(APPEND violations "${file}: uses JUCE's catch-all header ${CMAKE_MATCH_1}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations)
    list(JOIN violations "\n  " report)
    message(FATAL_ERROR "the engine's layers reach beyond themselves:\n  ${report}")
endif()
message(STATUS "the engine's layers include only themselves, juce_core and juce_audio_basics")
