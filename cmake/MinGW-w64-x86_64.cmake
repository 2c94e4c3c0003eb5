# Cross-compiles for Windows x64 with Debian's MinGW-w64 (posix thread model). Everything the
# compiler brings (libgcc, libstdc++, winpthread) is linked statically, so the module and the
# test programs need only the DLLs that come with Windows.
#
# NOTEWEFT_MINGW_DEPS_DIR (cache or environment): the prefix holding the static libpng and
# libjpeg that scripts/build-windows builds for this toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NOTEWEFT_MINGW_TRIPLET x86_64-w64-mingw32)
find_program(CMAKE_C_COMPILER ${NOTEWEFT_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${NOTEWEFT_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${NOTEWEFT_MINGW_TRIPLET}-windres REQUIRED)
find_program(CMAKE_AR ${NOTEWEFT_MINGW_TRIPLET}-gcc-ar-posix REQUIRED)
find_program(CMAKE_RANLIB ${NOTEWEFT_MINGW_TRIPLET}-gcc-ranlib-posix REQUIRED)
find_program(NOTEWEFT_MINGW_OBJDUMP ${NOTEWEFT_MINGW_TRIPLET}-objdump REQUIRED)

if(NOT NOTEWEFT_MINGW_DEPS_DIR AND DEFINED ENV{NOTEWEFT_MINGW_DEPS_DIR})
    set(NOTEWEFT_MINGW_DEPS_DIR "$ENV{NOTEWEFT_MINGW_DEPS_DIR}")
endif()
set(NOTEWEFT_MINGW_DEPS_DIR "${NOTEWEFT_MINGW_DEPS_DIR}" CACHE PATH "Prefix of the static MinGW libpng and libjpeg")
# try_compile projects get a fresh cache: hand them the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NOTEWEFT_MINGW_DEPS_DIR)

set(CMAKE_FIND_ROOT_PATH /usr/${NOTEWEFT_MINGW_TRIPLET} ${NOTEWEFT_MINGW_DEPS_DIR})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# JUCE's large translation units exceed the default COFF section count.
set(CMAKE_C_FLAGS_INIT "-Wa,-mbig-obj")
set(CMAKE_CXX_FLAGS_INIT "-Wa,-mbig-obj")

set(NOTEWEFT_MINGW_STATIC_RUNTIME "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${NOTEWEFT_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${NOTEWEFT_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${NOTEWEFT_MINGW_STATIC_RUNTIME}")

# JUCE's CMake package (its modules and the juceaide code generator, a build-machine program)
# lives on the build machine, outside the target root.
if(NOT EXISTS "${JUCE_DIR}/JUCEConfig.cmake")
    file(GLOB NOTEWEFT_JUCE_CONFIGS /usr/lib/*/cmake/JUCE-*/JUCEConfig.cmake /usr/lib/cmake/JUCE-*/JUCEConfig.cmake)
    if(NOTEWEFT_JUCE_CONFIGS)
        list(GET NOTEWEFT_JUCE_CONFIGS 0 NOTEWEFT_JUCE_CONFIG)
        get_filename_component(NOTEWEFT_JUCE_CONFIG_DIR "${NOTEWEFT_JUCE_CONFIG}" DIRECTORY)
        set(JUCE_DIR "${NOTEWEFT_JUCE_CONFIG_DIR}" CACHE PATH "JUCE's CMake package on the build machine" FORCE)
    endif()
endif()
