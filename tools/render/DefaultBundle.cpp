#include "DefaultBundle.h"

#include "HostedPlugin.h"

juce::File defaultRenderBundle()
{
    if (juce::SystemStats::getEnvironmentVariable("NOTEWEFT_VST3", {}).isEmpty())
    {
        // The program's real path (on Linux read from /proc/self/exe), not argv[0], which is a
        // bare name when the program is found on PATH.
        const auto program = juce::File::getSpecialLocation(juce::File::hostApplicationPath);
        const auto installed =
            program.getParentDirectory().getSiblingFile("lib").getChildFile("vst3").getChildFile("Noteweft.vst3");
        if (installed.isDirectory())
            return installed;
    }
    return testhost::HostedPlugin::defaultBundle();
}
