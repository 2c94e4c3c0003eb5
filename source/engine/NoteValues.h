#pragma once

#include <array>

namespace noteweft
{

/** A note value that sets the step length: its display name and its length in quarter notes. */
struct NoteValue
{
    const char* name;
    double quarterNotes;
};

/** The 21 step lengths of the Speed in Notes parameter, shortest first. Triplets ("t") are 2/3
    of the plain value, dotted ("d") 3/2 and quintuplets ("q") 4/5. */
inline constexpr std::array<NoteValue, 21> noteValues{{
    {"1/32", 0.125}, {"1/16t", 1.0 / 6.0}, {"1/32d", 3.0 / 16.0}, {"1/16q", 0.2},
    {"1/16", 0.25},  {"1/8t", 1.0 / 3.0},  {"1/16d", 0.375},      {"1/8q", 0.4},
    {"1/8", 0.5},    {"1/4t", 2.0 / 3.0},  {"1/8d", 0.75},        {"1/4q", 0.8},
    {"1/4", 1.0},    {"1/2t", 4.0 / 3.0},  {"1/4d", 1.5},         {"1/2q", 1.6},
    {"1/2", 2.0},    {"1/1t", 8.0 / 3.0},  {"1/2d", 3.0},         {"1/1q", 3.2},
    {"1/1", 4.0},
}};

/** Choices of the Speed Type parameter, in index order. */
inline constexpr std::array<const char*, 3> speedTypeNames{{"note", "bar", "msec"}};

/** What the step length is measured in; the numbers are the Speed Type choice indices. */
enum class SpeedType : int
{
    note = 0, // a note value of the list above
    bar = 1,  // a fraction of the bar
    msec = 2  // milliseconds
};

inline constexpr const char* defaultNoteValueName = "1/8";
} // namespace noteweft
