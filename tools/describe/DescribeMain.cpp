// noteweft-describe [BUNDLE]: loads a plug-in bundle the way a host does and prints what the
// host sees: identity, MIDI and buses, and the parameters with their defaults and ranges.
#include "HostedPlugin.h"

#include <algorithm>
#include <iostream>

// Returns 0 after printing the help or the description, and 1 when the bundle cannot be loaded,
// with the loader's error on stderr.
int main(int argc, char** argv)
{
    using namespace noteweft;
    // The framework stays initialised for the whole run, because JUCE's plug-in hosting needs it
    // while the instance is created and queried.
    juce::ScopedJuceInitialiser_GUI framework;

    // Only the first argument is read; any further arguments are ignored.
    const juce::String argument = argc > 1 ? juce::String(argv[1]) : juce::String();
    if (argument == "--help" || argument == "-h")
    {
        std::cout << "usage: noteweft-describe [BUNDLE]\n"
                     "Loads a VST3 or LV2 bundle (default: the Noteweft VST3 of this build) and prints\n"
                     "what a host sees of it.\n";
        return 0;
    }

    // A relative path is resolved against the working directory; with no argument, the build's
    // default VST3 bundle is described.
    const auto bundle = argument.isNotEmpty()
                            ? juce::File::getCurrentWorkingDirectory().getChildFile(argument)
                            : testhost::HostedPlugin::defaultBundle();
    juce::String error;
    auto host = testhost::HostedPlugin::load(bundle, error);
    if (host == nullptr)
    {
        std::cerr << "noteweft-describe: " << error << "\n";
        return 1;
    }

    const auto& description = host->description();
    auto& plugin = host->plugin();
    std::cout << "Bundle:     " << bundle.getFullPathName() << "\n"
              << "Format:     " << description.pluginFormatName << "\n"
              << "Name:       " << description.name << "\n"
              << "Vendor:     " << description.manufacturerName << "\n"
              << "Version:    " << description.version << "\n"
              << "Category:   " << description.category << "\n"
              << "MIDI:       " << (plugin.acceptsMidi() ? "in" : "-") << " / "
              << (plugin.producesMidi() ? "out" : "-") << "\n"
              << "Buses:      " << plugin.getBusCount(true) << " in, " << plugin.getBusCount(false)
              << " out (enabled channels: " << plugin.getTotalNumInputChannels() << " in, "
              << plugin.getTotalNumOutputChannels() << " out)\n";

    const auto& parameters = plugin.getParameters();
    // The first eleven listed parameters are treated as the plug-in's own. With fourteen listed,
    // eleven are printed and "and 3" is reported.
    constexpr int ownParameters = 11;
    std::cout << "Parameters:\n";
    for (int i = 0; i < std::min(ownParameters, parameters.size()); ++i)
    {
        auto* parameter = parameters[i];
        const auto name = parameter->getName(64);
        // The range shows the display text at normalised 0 and 1, so each parameter's limits
        // appear in its own units. Names are cut to 64 characters and padded into columns.
        std::cout << "  " << juce::String(i + 1).paddedLeft(' ', 4) << "  " << name.paddedRight(' ', 18)
                  << " default " << parameter->getText(parameter->getDefaultValue(), 32).paddedRight(' ', 8)
                  << " range " << parameter->getText(0.0f, 32) << " .. " << parameter->getText(1.0f, 32)
                  << "\n";
    }
    if (parameters.size() > ownParameters)
        std::cout << "  and " << parameters.size() - ownParameters
                  << " parameters that the format wrapper adds (bypass, MIDI controller emulation)\n";
    return 0;
}
