#pragma once

#include <cstdint>

namespace noteweft
{

/** A note-off for a note already sent, waiting for its end time. */
struct PendingNoteOff
{
    int note = 0;              // as the algorithm returned it; its low 7 bits are sent
    std::int64_t endTicks = 0; // on the engine's sample clock
    int channel = 0;           // of its note-on, 0 to 15: a note-off goes where its note went
};
} // namespace noteweft
