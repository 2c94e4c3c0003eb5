# noteweft_juce: the JUCE modules the plug-in uses, compiled once with the plug-in's own
# definitions (the JucePlugin_* values and the JUCE options set on the Noteweft target), so
# every binary of the build tree sees one JUCE built one way. The modules are linked
# privately, which keeps their sources here; their headers and settings are passed on below
# without the sources, so linking this library never compiles JUCE again.
get_target_property(_noteweft_plugin_definitions Noteweft COMPILE_DEFINITIONS)

add_library(noteweft_juce STATIC)
target_link_libraries(noteweft_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)
target_compile_definitions(noteweft_juce PRIVATE ${_noteweft_plugin_definitions})
target_include_directories(noteweft_juce INTERFACE
    $<TARGET_PROPERTY:noteweft_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(noteweft_juce INTERFACE
    $<TARGET_PROPERTY:noteweft_juce,COMPILE_DEFINITIONS>)
set_target_properties(noteweft_juce PROPERTIES
    VISIBILITY_INLINES_HIDDEN TRUE
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

# Debian's JUCE takes the image codecs from the system libraries.
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(noteweft_juce PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
