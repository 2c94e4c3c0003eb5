#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace noteweft
{

/** The presets built into the plug-in. Each is a saved document like a host's, so it is
    applied by the same reader; every one but "Init" holds its own key, so a Random preset
    plays the same notes everywhere. */
namespace FactoryPresets
{
/** "Init" first, then the others in menu order. */
const juce::StringArray& names();

/** The document of the preset with this exact name, or nullptr. It sets every host
    parameter, every note-order setting, the pattern and the preset's name; Init leaves out
    the key, so applying it keeps the present one. */
std::unique_ptr<juce::XmlElement> document(const juce::String& name);
} // namespace FactoryPresets
} // namespace noteweft
