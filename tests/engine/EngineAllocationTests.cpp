// Counts every heap allocation made while the processor handles a block. This program
// replaces the global allocation functions (and, since JUCE's containers allocate with
// malloc and realloc, glibc's malloc family too), so it is a test executable of its own.

#include "ScriptedPlayHead.h"
#include "engine/OrderedMidiWriter.h"
#include "plugin/PluginProcessor.h"
#include "plugin/StateDocument.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <iterator>
#include <new>
#include <vector>

namespace
{
// Allocations are tallied only while this is set, so the test's own setup between blocks allocates
// freely. Relaxed order is enough because only the count is read, after the counted call has
// returned.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// operator new must return a distinct pointer even for size 0, so 0 is asked of malloc as 1. A
// null from malloc becomes bad_alloc, as the throwing forms of new require.
void* allocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// aligned_alloc takes a size that is a multiple of the alignment, so the size is rounded up: 10
// bytes at alignment 16 gives (10 + 15) / 16 * 16 = 16.
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    const auto align = static_cast<std::size_t>(alignment);
    if (void* memory = std::aligned_alloc(align, (size + align - 1) / align * align))
        return memory;
    throw std::bad_alloc();
}
} // namespace

// Replaces glibc's C allocation entry points so that JUCE's malloc and realloc growth is counted
// too. Each one forwards to glibc's own __libc_ implementation, which avoids calling itself again.
// free is not replaced, since releasing memory is not counted.
extern "C"
{
    void* __libc_malloc(std::size_t size);
    void* __libc_calloc(std::size_t count, std::size_t size);
    void* __libc_realloc(void* memory, std::size_t size);

    void* malloc(std::size_t size)
    {
        if (counting.load(std::memory_order_relaxed))
            allocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        if (counting.load(std::memory_order_relaxed))
            allocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_calloc(count, size);
    }

    void* realloc(void* memory, std::size_t size)
    {
        if (counting.load(std::memory_order_relaxed))
            allocations.fetch_add(1, std::memory_order_relaxed);
        return __libc_realloc(memory, size);
    }
}

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
// The nothrow form reports failure as null instead of letting bad_alloc escape.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return allocateAligned(size, alignment);
}
// Every form of delete hands the memory to free, because each new above got it from malloc or
// aligned_alloc, and free releases both.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept
{
    std::free(memory);
}

namespace noteweft
{

namespace
{
/** A state block that selects `algorithm`; `option` flips Linear's restart and zigzag and
    Random's replace, `spiralDirection` sets Spiral's figure. */
juce::MemoryBlock stateSelecting(PluginProcessor& processor, int algorithm, bool option, int spiralDirection)
{
    // Starts from a document of the current parameter values, so only the attributes set below
    // differ between the state blocks.
    auto document = StateDocument::create(processor.getParameterSet());
    document->setAttribute("algorithm", algorithm);
    document->setAttribute("key", juce::String(std::int64_t(0x77) + algorithm));
    // restart and zigzag are set opposite to each other, so both values of option still change
    // Linear's behaviour.
    document->getChildByName("LinearParameters")->setAttribute("restart", option ? 1 : 0);
    document->getChildByName("LinearParameters")->setAttribute("zigzag", option ? 0 : 1);
    document->getChildByName("RandomParameters")->setAttribute("replace", option ? 1 : 0);
    document->getChildByName("SpiralParameters")->setAttribute("direction", spiralDirection);
    // The Spiral's start position follows option as well.
    document->getChildByName("SpiralParameters")->setAttribute("start_position", option ? 1 : 0);
    juce::MemoryBlock block;
    // Serialised here, outside any counted block, into the binary form that setStateInformation
    // reads back.
    juce::AudioProcessor::copyXmlToBinary(*document, block);
    return block;
}
} // namespace

TEST(EngineAllocation, NoBlockAllocates)
{
    PluginProcessor processor;
    // The transport plays from sample 0 at 48 kHz and 140 beats per minute; advance below moves it
    // on after each block.
    testhost::ScriptedPlayHead playHead{testhost::TransportState::playingAt(0, 48000.0, 140.0)};
    processor.setPlayHead(&playHead);
    // Prepared for 4096 samples, the largest block size used below.
    processor.prepareToPlay(48000.0, 4096);
    auto& parameters = processor.getParameterSet();

    // The selections visit every switch between Random (0), Linear (3) and Spiral (4) in
    // both directions, the older Linear numbers 1 and 2 (which choose Linear afresh), and each
    // order with its options on and off. Every state block is made up front: making it allocates, applying it
    // is the host's business on the message thread.
    struct Selection
    {
        int algorithm;
        bool option;
    };
    // Ten selections of 300 blocks each make 3000 blocks per pass.
    const Selection selections[] = {{0, false}, {3, true}, {4, false}, {0, true},  {4, true},
                                    {3, false}, {1, true}, {2, false}, {0, false}, {4, false}};
    constexpr int blocksPerSelection = 300;
    std::vector<juce::MemoryBlock> states;
    for (const auto& selection : selections)
        states.push_back(
            stateSelecting(processor, selection.algorithm, selection.option, int(states.size()) % 4));
    std::vector<int> noteOnsPerSelection(states.size(), 0);

    juce::AudioBuffer<float> audio(2, 4096);
    juce::MidiBuffer midi;
    // Reserved up front, so the events the processor writes into the buffer fit without it
    // growing.
    midi.ensureSize(8192);
    // Nine sizes used in turn, including the full 4096 and the tiny 3 and 1.
    const int blockSizes[] = {32, 64, 480, 512, 1024, 2048, 4096, 3, 1};
    const int chords[][4] = {{60, 64, 67, 71}, {48, 55, 62, 69}, {61, 63, 66, 70}};

    long blocksWithAllocations = 0;
    int blocks = 0;
    // Whatever is done once, the first time, happens in the uncounted pass.
    for (int pass = 0; pass < 2; ++pass) // the first pass warms up, the second counts
    {
        for (int i = 0; i < int(std::size(selections)) * blocksPerSelection; ++i, ++blocks)
        {
            const int size = blockSizes[i % std::size(blockSizes)];
            midi.clear();
            // Every 40 blocks a chord starts on channel 1 + i % 16, and it is released 30 blocks
            // later on the last sample. Both use the same chord, since i / 40 matches: at i = 80
            // and i = 110 it is chords[2].
            if (i % 40 == 0)
                for (int note : chords[(i / 40) % 3])
                    midi.addEvent(juce::MidiMessage::noteOn(1 + i % 16, note, juce::uint8(90)), 0);
            if (i % 40 == 30)
                for (int note : chords[(i / 40) % 3])
                    midi.addEvent(juce::MidiMessage::noteOff(1 + i % 16, note), size - 1);
            // A modulation wheel message on channel 2 every seventh block.
            if (i % 7 == 0)
                midi.addEvent(juce::MidiMessage::controllerEvent(2, 1, i % 128), 0);
            // The selection playing for block i: at i = 650 it is 650 / 300 = 2, Spiral with
            // option off.
            const auto selection = std::size_t(i / blocksPerSelection) % states.size();
            if (i % blocksPerSelection == 0)
                processor.setStateInformation(states[selection].getData(), int(states[selection].getSize()));
            // Every 50 blocks all parameters change. At i = 100 the speed is 2, the speed type 0,
            // the gate 10 + 700 % 190 = 140 and the gate range 2 * 40 = 80.
            if (i % 50 == 0)
            {
                *parameters.speed = (i / 50) % 21;
                *parameters.speedType = (i / 150) % 3;
                *parameters.gate = 10.0f + float((i * 7) % 190);
                *parameters.gateRange = float((i / 50) % 3 * 40);
                *parameters.velocityRange = (i / 50) % 65;
                *parameters.probability = (i / 50) % 2 == 0 ? 100 : 55;
                *parameters.timingDelay = float((i / 50) % 4 * 10);
                *parameters.timingAdvance = -float((i / 50) % 3 * 15);
                // The octave-expanded chord, the latch (also across the transport changes and
                // jumps below) and swing.
                *parameters.octaves = 1 + (i / 50) % 4;
                *parameters.latch = (i / 100) % 2 == 1;
                *parameters.swing = 50.0f + float((i / 50) % 6 * 5);
                // The step pattern (a new one handed over whole), its length, velocity from
                // the keys and the output channel.
                StepPattern pattern;
                for (std::size_t step = 0; step < pattern.kinds.size(); ++step)
                {
                    // The kinds cycle through four values, and the cycle is shifted every 50
                    // blocks.
                    pattern.kinds[step] = static_cast<StepKind>((step * 7 + std::size_t(i / 50)) % 4);
                    pattern.levels[step] = static_cast<std::uint8_t>(1 + (step * 13 + std::size_t(i)) % 100);
                    // Busy lanes: ratchets, offsets and gates of lengths of their own.
                    pattern.ratchets[step] = static_cast<std::uint8_t>(1 + (step + std::size_t(i / 50)) % 4);
                    // Offsets range from -24 to 24.
                    pattern.offsets[step] = static_cast<std::int8_t>(int((step * 5) % 49) - 24);
                    // Every fifth step gets gate 0, the others 10 to 200.
                    pattern.gates[step] =
                        static_cast<std::uint8_t>(step % 5 == 0 ? 0 : 10 + (step * 17) % 191);
                }
                // The lane lengths differ (up to 7, 5 and 3), so the lanes go in and out of step
                // with each other.
                pattern.ratchetLength = static_cast<std::uint8_t>(1 + (i / 50) % 7);
                pattern.offsetLength = static_cast<std::uint8_t>(1 + (i / 50) % 5);
                pattern.gateLength = static_cast<std::uint8_t>(1 + (i / 50) % 3);
                parameters.pattern.set(pattern);
                *parameters.patternLength = 1 + (i / 50) % 32;
                *parameters.velocitySource = (i / 100) % 2;
                *parameters.channel = 1 + (i / 50) % 16;
            }
            // The transport stops for blocks 2100 to 2799 of each pass, where (i / 700) % 4 is 3.
            playHead.state.isPlaying = (i / 700) % 4 != 3;
            // At i = 899, 1799 and 2699 the position jumps back to the start.
            if (i % 900 == 899)
                playHead.state.ppqPosition = 0.0; // a jump back
            // The last argument keeps the 4096-sample storage, so shrinking and regrowing the
            // buffer never allocates.
            audio.setSize(2, size, false, false, true);

            allocations = 0;
            counting = true;
            // After the call the buffer holds the processor's output.
            processor.processBlock(audio, midi);
            counting = false;
            if (pass == 1 && allocations > 0)
                ++blocksWithAllocations;
            if (pass == 1)
                for (const auto event : midi)
                    if (event.numBytes == 3 && (event.data[0] & 0xf0) == 0x90)
                        ++noteOnsPerSelection[selection];

            // Moves the play head on by this block's samples at 48 kHz.
            playHead.state.advance(size, 48000.0);
        }
    }
    EXPECT_EQ(blocksWithAllocations, 0) << "of " << blocks / 2 << " counted blocks";
    // Every selection really played, so each order ran under the counter.
    for (std::size_t i = 0; i < noteOnsPerSelection.size(); ++i)
        EXPECT_GT(noteOnsPerSelection[i], 0)
            << "selection " << i << ", algorithm " << selections[i].algorithm;
}

TEST(EngineAllocation, ManyMessagesPassingThroughAllocateNothing)
{
    PluginProcessor processor;
    testhost::ScriptedPlayHead playHead{testhost::TransportState::playingAt(0, 48000.0, 140.0)};
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;

    // More controllers than a block carries, then fewer, then more again, with a chord held
    // so that the blocks have notes of their own to fit in.
    int block = 0;
    // 32000 messages, then 2000, then 32000 again, all in one 512-sample block.
    for (const int controllers : {32000, 2000, 32000})
    {
        SCOPED_TRACE(controllers);
        midi.clear();
        OrderedMidiWriter writer; // the host's buffer, filled in time order without quadratic cost
        writer.begin(midi);
        // The chord is pressed only in the first block and never released, so it is held through
        // the later ones.
        if (block == 0)
            for (const std::uint8_t note : {60, 64, 67})
            {
                const std::uint8_t noteOn[3]{0x90, note, 100};
                writer.write(noteOn, 0);
            }
        for (int i = 0; i < controllers; ++i)
        {
            const std::uint8_t controller[3]{0xB0, 1, std::uint8_t(i % 128)};
            // Timestamps are spread evenly over the block: with 32000 messages, message 16000
            // lands on sample 16000 * 512 / 32000 = 256.
            writer.write(controller, int(std::int64_t(i) * 512 / controllers));
        }

        allocations = 0;
        counting = true;
        processor.processBlock(audio, midi);
        counting = false;
        EXPECT_EQ(allocations, 0);
        // However many messages come in, the output stays within the engine's per-block event
        // limit.
        EXPECT_LE(midi.getNumEvents(), ArpeggiatorEngine::maximumEventsPerBlock);
        playHead.state.advance(512, 48000.0);
        ++block;
    }
}

TEST(EngineAllocation, NoStandaloneBlockAllocates)
{
    // The Standalone's own transport and on-screen keys: keys handed over, the transport
    // started, stopped and its tempo changed between blocks, as the editor does.
    PluginProcessor processor(true);
    // No play head is set; the standalone controls provide the transport.
    processor.prepareToPlay(48000.0, 512);
    auto controls = processor.standaloneControls();
    ASSERT_TRUE(controls.isActive());

    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize(8192);
    long blocksWithAllocations = 0;
    int noteOns = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 3000; ++i)
        {
            if (i % 40 == 0)
                for (const int note : {60, 64, 67})
                    controls.keys->press(note + (i / 40) % 5);
            if (i % 40 == 30)
                for (const int note : {60, 64, 67})
                    controls.keys->release(note + (i / 40) % 5);
            if (i % 100 == 0)
                controls.transport->setTempo(80.0 + (i / 100) % 7 * 20.0);
            // Stopped for blocks 1000 to 1499 and 2500 to 2999 of each pass.
            controls.transport->setPlaying((i / 500) % 3 != 2);
            midi.clear();
            if (i % 9 == 0)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, i % 128), 0);

            allocations = 0;
            counting = true;
            processor.processBlock(audio, midi);
            counting = false;
            if (pass == 1)
            {
                blocksWithAllocations += allocations > 0 ? 1 : 0;
                for (const auto event : midi)
                    noteOns += (event.data[0] & 0xf0) == 0x90 ? 1 : 0;
            }
        }
    EXPECT_EQ(blocksWithAllocations, 0);
    EXPECT_GT(noteOns, 100) << "the keys played";
}

TEST(EngineAllocation, TheCounterSeesAllocations)
{
    // Without this check, a counter that never counted would let every zero expected above pass.
    allocations = 0;
    counting = true;
    auto* probe = new int(3);
    counting = false;
    delete probe;
    EXPECT_GE(allocations, 1);

    juce::MidiBuffer growing; // JUCE's containers grow with realloc
    allocations = 0;
    counting = true;
    growing.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
    counting = false;
    EXPECT_GE(allocations, 1);
}
} // namespace noteweft
