#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace noteweft
{

/** The host application, as the framework's host detection reports it. Where the framework
    does not know REAPER or Cubase on this platform (its Linux branch knows neither), the
    same executable-name rules are applied here. */
juce::PluginHostType::HostType detectHostType();

/** The host kind for an executable name, falling back to the name rules when the
    framework's own answer is unknown. */
juce::PluginHostType::HostType hostTypeForExecutable(juce::PluginHostType::HostType frameworkAnswer,
                                                     const juce::String& executableName);

bool isCubase(juce::PluginHostType::HostType type) noexcept;
} // namespace noteweft
