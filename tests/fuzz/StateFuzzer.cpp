// Feeds arbitrary bytes to the saved-state reader. The first byte chooses how the rest is
// used: even, as the block a host hands back; odd, as the XML text inside a well-formed
// envelope, so that the document reader is reached without guessing the envelope.
//
// Checks: nothing crashes and no sanitizer reports; a block that is rejected leaves every
// parameter and setting as it was; an accepted block, saved again and restored into a
// processor with other values, gives the same values.

#include "FuzzSupport.h"
#include "StateFixture.h"
#include "plugin/StateDocument.h"

#include <cstdint>
#include <cstring>

namespace noteweft
{

namespace
{
struct Processors
{
    PluginProcessor fuzzed;
    PluginProcessor readBack;
    juce::MemoryBlock baseline;
    juce::MemoryBlock otherBaseline;
    Snapshot baselineValues;
    // A rejected block leaves the values as they were (which is checked), so the baseline is
    // only restored after an accepted one; restoring costs more than most inputs.
    bool fuzzedChanged = true;

    Processors()
    {
        setEverythingAwayFromDefaults(fuzzed);
        fuzzed.getStateInformation(baseline);
        readBack.getParameterSet().randomParameters.key.store(-77);
        readBack.getParameterSet().algorithm.store(3);
        readBack.getStateInformation(otherBaseline);
    }
};

Processors& processors()
{
    static auto* instance = new Processors; // outlives the framework, see initialiseFramework
    return *instance;
}

void restore(PluginProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
}

juce::MemoryBlock wrapAsXmlBlock(const std::uint8_t* text, std::size_t size)
{
    juce::MemoryBlock block;
    const auto magic = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(0x21324356));
    const auto length = juce::ByteOrder::swapIfBigEndian(static_cast<juce::uint32>(size));
    block.append(&magic, 4);
    block.append(&length, 4);
    block.append(text, size);
    const char terminator = 0;
    block.append(&terminator, 1);
    return block;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::initialiseFramework();
    processors();
    return 0;
}
} // namespace noteweft

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace noteweft;
    if (size == 0)
        return 0;

    auto& p = processors();
    if (p.fuzzedChanged)
    {
        restore(p.fuzzed, p.baseline);
        p.baselineValues = Snapshot::of(p.fuzzed);
        p.fuzzedChanged = false;
    }
    const auto& before = p.baselineValues;

    const juce::MemoryBlock block =
        (data[0] & 1) != 0 ? wrapAsXmlBlock(data + 1, size - 1) : juce::MemoryBlock(data + 1, size - 1);
    auto& set = p.fuzzed.getParameterSet();
    const bool accepted = StateDocument::applyBlock(block.getData(), static_cast<int>(block.getSize()), set);
    fuzzing::deliverMessages();
    const auto after = Snapshot::of(p.fuzzed);

    if (!accepted)
    {
        fuzzing::require(after == before, "a rejected block changed a value", after, before);
        return 0;
    }

    p.fuzzedChanged = true;
    juce::MemoryBlock saved;
    p.fuzzed.getStateInformation(saved);
    restore(p.readBack, p.otherBaseline);
    fuzzing::require(StateDocument::applyBlock(saved.getData(), static_cast<int>(saved.getSize()),
                                               p.readBack.getParameterSet()),
                     "a saved block was rejected", after, before);
    fuzzing::deliverMessages();
    fuzzing::require(Snapshot::of(p.readBack) == after, "an accepted block did not read back the same",
                     Snapshot::of(p.readBack), after);
    return 0;
}
