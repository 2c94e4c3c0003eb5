#pragma once

#include <cstdint>

namespace noteweft
{

/** Status bytes of the channel messages the engine reads and writes (upper four bits; the
    engine writes on channel 1, whose lower four bits are 0). */
inline constexpr std::uint8_t midiNoteOffStatus = 0x80;
inline constexpr std::uint8_t midiNoteOnStatus = 0x90;
} // namespace noteweft
