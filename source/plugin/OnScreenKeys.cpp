/*
 * Queues on-screen key events in a fixed ring of Key slots through the framework's FIFO, one slot
 * per push; the audio thread drains every ready key into the block's MIDI.
 */
#include "plugin/OnScreenKeys.h"

namespace noteweft
{

bool OnScreenKeys::push(int note, bool down) noexcept
{
    if (note < 0 || note > 127)
        return false;
    auto& dropped = pressDropped[std::size_t(note)];
    // A release whose press was dropped is swallowed and reported as sent, so no stray note-off
    // follows.
    if (!down && dropped)
    {
        dropped = false;
        return true;
    }
    const auto scope = fifo.write(1);
    if (scope.blockSize1 + scope.blockSize2 == 0)
    {
        // Only a dropped press is remembered; a dropped release clears the flag.
        dropped = down;
        return false;
    }
    keys[std::size_t(scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = {std::uint8_t(note),
                                                                                       down};
    dropped = false;
    return true;
}

void OnScreenKeys::addTo(juce::MidiBuffer& midi) noexcept
{
    const auto scope = fifo.read(fifo.getNumReady());
    scope.forEach(
        [&](int index)
        {
            const auto& key = keys[std::size_t(index)];
            midi.addEvent(key.down ? juce::MidiMessage::noteOn(1, key.note, juce::uint8(velocity))
                                   : juce::MidiMessage::noteOff(1, key.note),
                          0);
        });
}
} // namespace noteweft
