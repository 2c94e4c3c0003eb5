# What the Windows build adds to the plug-in: the image libraries JUCE expects from the system
# (static MinGW copies, for both JUCE builds) and a version resource in the module, which JUCE
# does not add to VST3 modules by itself.
enable_language(RC)

find_path(NOTEWEFT_PNG_INCLUDE_DIR png.h REQUIRED)
find_path(NOTEWEFT_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
find_library(NOTEWEFT_PNG_LIBRARY NAMES libpng16.a REQUIRED)
find_library(NOTEWEFT_JPEG_LIBRARY NAMES libjpeg.a REQUIRED)
# The static zlib, never its import library: the module must not need zlib1.dll.
find_library(NOTEWEFT_ZLIB_LIBRARY NAMES libz.a REQUIRED)

# juce_graphics, which reads the images, is compiled once in the shared modules.
target_include_directories(noteweft_juce_shared PRIVATE ${NOTEWEFT_PNG_INCLUDE_DIR} ${NOTEWEFT_JPEG_INCLUDE_DIR})
foreach(juce_library IN ITEMS noteweft_juce noteweft_juce_for_tools)
    if(TARGET ${juce_library})
        target_link_libraries(${juce_library} PUBLIC
            ${NOTEWEFT_PNG_LIBRARY} ${NOTEWEFT_JPEG_LIBRARY} ${NOTEWEFT_ZLIB_LIBRARY})
    endif()
endforeach()

get_target_property(NOTEWEFT_RC_PRODUCT Noteweft JUCE_PRODUCT_NAME)
get_target_property(NOTEWEFT_RC_COMPANY Noteweft JUCE_COMPANY_NAME)
get_target_property(NOTEWEFT_RC_VERSION Noteweft JUCE_VERSION)
string(REPLACE "." "," NOTEWEFT_RC_VERSION_NUMBERS "${NOTEWEFT_RC_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/VersionInfo.rc.in ${CMAKE_BINARY_DIR}/NoteweftVersionInfo.rc @ONLY)
# The resource goes into the module itself: linked from the static shared-code library it would
# be dropped, as nothing refers to it.
target_sources(Noteweft_VST3 PRIVATE ${CMAKE_BINARY_DIR}/NoteweftVersionInfo.rc)

# No link time in the module's header, so that the same sources give the same module (and the
# packages made of it the same bytes).
target_link_options(Noteweft_VST3 PRIVATE -Wl,--no-insert-timestamp)
