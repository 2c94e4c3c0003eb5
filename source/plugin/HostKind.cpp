/*
 * Decides which host application loaded the plug-in. The framework's answer is used as given, and
 * only when it is unknown are the host executable's file name rules applied. isCubase then counts
 * every listed Cubase version, including the generic one, as Cubase.
 */
#include "plugin/HostKind.h"

namespace noteweft
{

juce::PluginHostType::HostType hostTypeForExecutable(juce::PluginHostType::HostType frameworkAnswer,
                                                     const juce::String& executableName)
{
    if (frameworkAnswer != juce::PluginHostType::UnknownHost)
        return frameworkAnswer;
    // Case is ignored, so "REAPER.exe" and "reaper64" both match. REAPER is checked first, so a
    // name containing both words reads as REAPER.
    if (executableName.containsIgnoreCase("reaper"))
        return juce::PluginHostType::Reaper;
    if (executableName.containsIgnoreCase("Cubase"))
        return juce::PluginHostType::SteinbergCubaseGeneric;
    return frameworkAnswer;
}

juce::PluginHostType::HostType detectHostType()
{
    // getHostPath gives a full path, and only its last part is matched, so a folder's name never
    // decides the host.
    const auto executable = juce::File(juce::PluginHostType::getHostPath()).getFileName();
    return hostTypeForExecutable(juce::PluginHostType().type, executable);
}

bool isCubase(juce::PluginHostType::HostType type) noexcept
{
    switch (type)
    {
    case juce::PluginHostType::SteinbergCubase4:
    case juce::PluginHostType::SteinbergCubase5:
    case juce::PluginHostType::SteinbergCubase5Bridged:
    case juce::PluginHostType::SteinbergCubase6:
    case juce::PluginHostType::SteinbergCubase7:
    case juce::PluginHostType::SteinbergCubase8:
    case juce::PluginHostType::SteinbergCubase8_5:
    case juce::PluginHostType::SteinbergCubase9:
    case juce::PluginHostType::SteinbergCubase9_5:
    case juce::PluginHostType::SteinbergCubase10:
    case juce::PluginHostType::SteinbergCubase10_5:
    case juce::PluginHostType::SteinbergCubaseGeneric:
        return true;
    default:
        return false;
    }
}
} // namespace noteweft
