/*
 * Replaces the global allocation operators so that every heap allocation made while an
 * AllocationCounter lives is counted. The test builds a Random and a Spiral order with their
 * options first, then, inside one counter's lifetime, drives each through chord changes, settings
 * changes, resets and fresh starts, and expects no allocation at all.
 */
#include "AlgorithmTestHelpers.h"

#include "algorithms/RandomAlgorithm.h"
#include "algorithms/SpiralAlgorithm.h"
#include "engine/EngineSettings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
// Counting is off outside a counter, so allocations made by the test framework and by setup are
// not counted.
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocationCount{0};

/** Counts every heap allocation made while it exists. */
struct AllocationCounter
{
    // Zeroes the count before switching counting on, so nothing from an earlier counter carries
    // over.
    AllocationCounter()
    {
        allocationCount = 0;
        countingAllocations = true;
    }
    ~AllocationCounter() { countingAllocations = false; }
    int count() const { return allocationCount.load(); }
};
} // namespace

void* operator new(std::size_t size)
{
    if (countingAllocations.load())
        ++allocationCount;
    // A zero-byte request asks malloc for one byte, so that operator new still gets a usable
    // non-null pointer rather than one malloc may give back as null.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}

// Memory from the replaced operator new comes from malloc, so every delete form it can reach must
// hand it back to free.
void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace noteweft
{

namespace
{
/** Drives an algorithm the way the engine does over chord changes and releases. */
template <typename Order, typename ChangeSettings>
void playThroughChordChanges(Order& algorithm, ChangeSettings changeSettings)
{
    // These chords are built while the counter runs, so building them must not allocate either.
    const auto largest = evenlySpacedChord(HeldNoteSet::capacity);
    const auto triad = makeChord({60, 64, 67});
    int step = 0;
    for (int round = 0; round < 4; ++round)
    {
        changeSettings(round);
        // Each round plays the triad, the largest chord and the triad again for 300 steps each,
        // the first step of each flagged as a change: 4 × 3 × 300 = 3600 steps, numbered on
        // without restarting.
        for (const auto* chord : {&triad, &largest, &triad})
            for (int i = 0; i < 300; ++i, ++step)
                algorithm.getNextNote(step, *chord, i == 0);
        algorithm.reset();
        algorithm.startFresh();
    }
}

TEST(AlgorithmAllocationTest, NoteOrdersNeverAllocateWhilePlaying)
{
    RandomOptions randomParameters;
    TestedRandom random{randomParameters};
    SpiralOptions spiralParameters;
    TestedSpiral spiral{spiralParameters};

    // Started after the orders and their options exist, so constructing them is not counted.
    AllocationCounter counter;
    playThroughChordChanges(random,
                            [&](int round)
                            {
                                randomParameters.key = round * 7919;
                                randomParameters.replace = round % 2 == 1;
                            });
    playThroughChordChanges(spiral,
                            [&](int round)
                            {
                                spiralParameters.direction = round;
                                spiralParameters.start_position = round % 2;
                            });
    EXPECT_EQ(counter.count(), 0);
}
} // namespace
} // namespace noteweft
