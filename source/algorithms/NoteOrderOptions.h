#pragma once

#include <cstdint>

namespace noteweft
{

/** The options of the Random note order. */
struct RandomOptions
{
    std::int64_t key = 0;
    bool replace = false;
};

/** The options of the Linear note order. */
struct LinearOptions
{
    std::int32_t direction = 0; // 1 descending, anything else ascending
    bool zigzag = false;
    bool restart = false;
    static constexpr std::int32_t playedOrder = 1;
    std::int32_t order = 0; // playedOrder: the order the keys went down; anything else pitch order
};

/** The options of the Spiral note order. */
struct SpiralOptions
{
    std::int32_t start_position = 1;
    std::int32_t direction = 0;
};

/** The options of every note order, as the engine hands them to the current one with each
    request for a note: each order reads its own group. */
struct NoteOrderOptions
{
    RandomOptions random;
    LinearOptions linear;
    SpiralOptions spiral;
};
} // namespace noteweft
