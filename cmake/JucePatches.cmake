# Small fixes of our own to JUCE, kept as patch files in cmake/juce-patches/ and applied to
# copies of the JUCE modules they touch, in the build tree: the JUCE in use (Debian's package,
# or a checkout given as NOTEWEFT_JUCE_DIR) is never changed.
#
# noteweft_patch_juce_modules(MODULES_DIR dir PATCHES patch... COMPILED_SOURCES target:source...)
#
#   MODULES_DIR       the JUCE modules folder in use
#   PATCHES           patch files made with paths relative to the modules folder (a/<module>/...)
#   COMPILED_SOURCES  the module sources, as <JUCE target>:<path in the modules folder>, that
#                     the build compiles and that include a patched file: these are compiled
#                     from the patched copy instead. Their own includes of other modules still
#                     come from the JUCE in use, so every other file is compiled as before.
#
# The copies live in <build>/juce-patched/modules, the same relative path in every build tree,
# so that ccache serves them across trees. A patch that does not apply stops the configure.
function(noteweft_patch_juce_modules)
    cmake_parse_arguments(ARG "" "MODULES_DIR" "PATCHES;COMPILED_SOURCES" ${ARGN})

    find_program(NOTEWEFT_PATCH_PROGRAM patch)
    if(NOT NOTEWEFT_PATCH_PROGRAM)
        message(FATAL_ERROR "Patching JUCE needs the 'patch' program (Debian package: patch)")
    endif()

    # The modules the patches touch, and a stamp of everything the copies depend on.
    set(modules "")
    set(patched_files "")
    set(stamp_text "${ARG_MODULES_DIR}")
    foreach(patch_file IN LISTS ARG_PATCHES)
        file(STRINGS "${patch_file}" targets REGEX "^\\+\\+\\+ b/")
        foreach(line IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t ]+).*" "\\1" path "${line}")
            list(APPEND patched_files "${path}")
            string(REGEX REPLACE "/.*" "" module "${path}")
            list(APPEND modules "${module}")
        endforeach()
        file(SHA256 "${patch_file}" patch_hash)
        string(APPEND stamp_text ";${patch_file}=${patch_hash}")
        if(NOT CMAKE_SCRIPT_MODE_FILE)
            set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${patch_file}")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES modules)
    foreach(path IN LISTS patched_files)
        file(SHA256 "${ARG_MODULES_DIR}/${path}" source_hash)
        string(APPEND stamp_text ";${path}=${source_hash}")
    endforeach()

    set(patched_dir "${CMAKE_BINARY_DIR}/juce-patched/modules")
    set(stamp_file "${CMAKE_BINARY_DIR}/juce-patched/stamp")
    set(stamp_text "${stamp_text};${NOTEWEFT_PATCH_PROGRAM}")
    set(old_stamp "")
    if(EXISTS "${stamp_file}")
        file(READ "${stamp_file}" old_stamp)
    endif()

    if(NOT old_stamp STREQUAL stamp_text)
        file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
        foreach(module IN LISTS modules)
            if(NOT IS_DIRECTORY "${ARG_MODULES_DIR}/${module}")
                message(FATAL_ERROR "The JUCE patches need the module ${module}, which ${ARG_MODULES_DIR} lacks")
            endif()
            file(COPY "${ARG_MODULES_DIR}/${module}" DESTINATION "${patched_dir}")
        endforeach()
        # JUCE's sources come with either line ending; the patches are written with LF.
        foreach(path IN LISTS patched_files)
            file(READ "${patched_dir}/${path}" content)
            string(REPLACE "\r\n" "\n" content "${content}")
            file(WRITE "${patched_dir}/${path}" "${content}")
        endforeach()

        foreach(patch_file IN LISTS ARG_PATCHES)
            get_filename_component(patch_name "${patch_file}" NAME)
            set(patch_command "${NOTEWEFT_PATCH_PROGRAM}" -p1 --forward --batch --no-backup-if-mismatch
                -d "${patched_dir}" -i "${patch_file}")
            execute_process(COMMAND ${patch_command} --dry-run
                            RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
                message(FATAL_ERROR
                    "The JUCE patch ${patch_name} does not apply to the JUCE modules in ${ARG_MODULES_DIR} "
                    "(JUCE ${NOTEWEFT_JUCE_VERSION}); it was made for Debian's JUCE 7.0.5. Port the patch "
                    "to this JUCE or use another one. What patch said:\n${output}")
            endif()
            execute_process(COMMAND ${patch_command} RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${CMAKE_BINARY_DIR}/juce-patched")
                message(FATAL_ERROR "Applying the JUCE patch ${patch_name} failed after its dry run succeeded")
            endif()
            message(STATUS "Noteweft: JUCE patched with ${patch_name}")
        endforeach()
        file(WRITE "${stamp_file}" "${stamp_text}")
    endif()

    # The sources that include a patched file are compiled from the copy.
    foreach(entry IN LISTS ARG_COMPILED_SOURCES)
        string(REPLACE ":" ";" parts "${entry}")
        list(GET parts 0 target)
        list(GET parts 1 path)
        if(NOT TARGET ${target})
            continue() # a plug-in format this platform does not build
        endif()
        get_target_property(sources ${target} INTERFACE_SOURCES)
        list(FIND sources "${ARG_MODULES_DIR}/${path}" index)
        if(index EQUAL -1)
            message(FATAL_ERROR "JUCE's target ${target} does not compile ${ARG_MODULES_DIR}/${path}")
        endif()
        list(REMOVE_AT sources ${index})
        list(INSERT sources ${index} "${patched_dir}/${path}")
        set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
    endforeach()
endfunction()
