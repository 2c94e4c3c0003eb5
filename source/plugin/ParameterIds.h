#pragma once

namespace noteweft
{

/** The IDs of the host parameters, in the order hosts see them. Saved states and automation
    refer to the parameters by these IDs, so they never change. */
namespace ParameterIDs
{
inline constexpr const char* speed = "speed";
inline constexpr const char* gate = "gate";
inline constexpr const char* gateRange = "gate_range";
inline constexpr const char* probability = "probability";
inline constexpr const char* velocity = "velocity";
inline constexpr const char* velocityRange = "velocity_range";
inline constexpr const char* timingDelay = "timing_delay";
inline constexpr const char* timingAdvance = "timing_advance";
inline constexpr const char* speedType = "speed_type";
inline constexpr const char* speedBar = "speed_bar";
inline constexpr const char* speedMsec = "speed_msec";
inline constexpr const char* octaves = "octaves";
inline constexpr const char* latch = "latch";
inline constexpr const char* swing = "swing";
inline constexpr const char* patternLength = "pattern_length";
inline constexpr const char* velocitySource = "velocity_source";
inline constexpr const char* channel = "channel";
} // namespace ParameterIDs
} // namespace noteweft
