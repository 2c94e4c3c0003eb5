#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace noteweft
{

/** The player's presets found in a folder (the Presets folder), for the menu and for
    stepping through them. What is found there is untrusted: the scan goes no deeper than
    `maximumDepth` folders, looks at no more than `maximumEntries` entries, takes regular
    files with the preset extension only (no links, devices or hidden files), and names each
    by a cleaned, shortened form of its file name. Message thread only. */
struct UserPresetList
{
    static constexpr int maximumDepth = 3;
    static constexpr int maximumEntries = 500;
    static constexpr int longestName = 80;

    struct Folder
    {
        juce::String name;
        /** Indices into `files`, in name order. */
        std::vector<int> presets;
        std::vector<Folder> folders;
    };

    /** Scans the folder (a missing one gives an empty list). */
    static UserPresetList scan(const juce::File& folder);

    /** A file name as a menu may show it: control characters taken out, at most
        `longestName` characters (the middle left out). */
    static juce::String displayName(const juce::String& fileName);

    /** Every preset found, folder by folder, as the menu lists them. */
    std::vector<juce::File> files;
    Folder top;
};
} // namespace noteweft
