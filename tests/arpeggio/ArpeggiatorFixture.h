#pragma once

// A Noteweft module loaded in the test host, set up through the host's own parameter and
// state interfaces, and the helpers that read its output as notes.

#include "HostedPlugin.h"
#include "PlayedNotes.h"
#include "plugin/SettingList.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace noteweft
{

namespace arptest
{
using testhost::chordOff;
using testhost::chordOn;
using testhost::HostedPlugin;
using testhost::MidiEvent;
using testhost::Passage;

constexpr std::int64_t key = 0x1234abcd;

/** A loaded Noteweft prepared at 48 kHz, set up through the host's own parameter and state
    interfaces. By default it runs Linear with a fixed key; `Arpeggiator::asCreated` keeps
    every setting a new instance starts with. */
class Arpeggiator
{
public:
    struct AsCreated
    {
    };
    static constexpr AsCreated asCreated{};

    explicit Arpeggiator(int maximumBlockSize = 8192) : Arpeggiator(asCreated, maximumBlockSize)
    {
        if (host != nullptr)
            setSettings({{"key", juce::String(key)}, {"algorithm", "3"}});
    }

    explicit Arpeggiator(AsCreated, int maximumBlockSize = 8192)
    {
        juce::String error;
        host = HostedPlugin::load(HostedPlugin::defaultBundle(), error);
        if (host == nullptr)
            ADD_FAILURE() << error;
        else
            host->prepare(48000.0, maximumBlockSize);
    }

    bool loaded() const { return host != nullptr; }

    /** An algorithm setting as the saved state holds it ("key", "algorithm", or
        "Group.attribute"); empty when the state has no such setting. */
    juce::String setting(const juce::String& name)
    {
        const auto state = host->getPluginState();
        const auto document = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
        if (document == nullptr)
            return {};
        if (!name.containsChar('.'))
            return document->getStringAttribute(name);
        const auto* group = document->getChildByName(name.upToFirstOccurrenceOf(".", false, false));
        return group != nullptr ? group->getStringAttribute(name.fromFirstOccurrenceOf(".", false, false))
                                : juce::String();
    }

    /** Sets a parameter by its plain value. */
    template <typename Parameter> void set(HostParameter<Parameter> handle, float value)
    {
        // JUCE's hosting wraps the plug-in's parameters: go through the normalised range, the
        // parameter list's.
        auto* hosted = host->findParameter(handle.id);
        ASSERT_NE(hosted, nullptr) << handle.id;
        const auto& description = hostParameterList()[static_cast<std::size_t>(handle.index)];
        hosted->setValueNotifyingHost(description.normalisableRange().convertTo0to1(value));
    }

    /** Writes algorithm settings into the saved state and restores it: "key" and
        "algorithm" on the root, "Group.attribute" on a group's element. */
    void setSettings(const std::map<juce::String, juce::String>& settings)
    {
        const auto state = host->getPluginState();
        auto document = juce::AudioProcessor::getXmlFromBinary(state.getData(), int(state.getSize()));
        ASSERT_NE(document, nullptr);
        for (const auto& [name, value] : settings)
        {
            if (!name.containsChar('.'))
            {
                document->setAttribute(name, value);
                continue;
            }
            auto* group = document->getChildByName(name.upToFirstOccurrenceOf(".", false, false));
            ASSERT_NE(group, nullptr) << name;
            group->setAttribute(name.fromFirstOccurrenceOf(".", false, false), value);
        }
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary(*document, block);
        host->setPluginState(block);
    }

    std::unique_ptr<HostedPlugin> host;
};

inline Passage chordPassage(std::int64_t length, std::initializer_list<int> chord, int channel = 1)
{
    Passage passage;
    passage.lengthInSamples = length;
    passage.input = chordOn(0, chord, 100, channel);
    return passage;
}
} // namespace arptest
} // namespace noteweft
