#pragma once

#include "MidiEvent.h"

#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace noteweft
{

/** A note as it was played: the samples of its note-on and note-off, its pitch and velocity. */
struct PlayedNote
{
    std::int64_t on = 0;
    std::int64_t off = -1; // -1 while it has no note-off
    int note = 0;
    int velocity = 0;
    std::int64_t length() const { return off - on; }
};

/** Pairs note-ons with note-offs into played notes, in the order of their note-ons. A
    note-off ends the earliest open note of its pitch, whatever the channel; a note-off with
    no open note is ignored. */
inline std::vector<PlayedNote> pairNotes(const std::vector<testhost::MidiEvent>& events)
{
    std::vector<PlayedNote> notes;
    std::map<int, std::vector<std::size_t>> open; // pitch -> indices in `notes`, oldest first
    for (const auto& event : events)
    {
        if (event.isNoteOn())
        {
            open[event.noteNumber()].push_back(notes.size());
            notes.push_back({event.sample, -1, event.noteNumber(), event.velocity()});
        }
        else if (event.isNoteOff())
        {
            auto& waiting = open[event.noteNumber()];
            if (waiting.empty())
                continue;
            notes[waiting.front()].off = event.sample;
            waiting.erase(waiting.begin());
        }
    }
    return notes;
}

/** Note-ons minus note-offs for each pitch where they differ: empty when no note is left
    hanging and no note-off comes without its note-on. */
inline std::map<int, int> unbalancedNotes(const std::vector<testhost::MidiEvent>& events)
{
    std::map<int, int> balance;
    for (const auto& event : events)
        if (event.isNoteOn() || event.isNoteOff())
            balance[event.noteNumber()] += event.isNoteOn() ? 1 : -1;
    for (auto pitch = balance.begin(); pitch != balance.end();)
        pitch = pitch->second == 0 ? balance.erase(pitch) : std::next(pitch);
    return balance;
}

inline std::vector<int> pitches(const std::vector<PlayedNote>& notes)
{
    std::vector<int> result;
    for (const auto& note : notes)
        result.push_back(note.note);
    return result;
}

inline std::vector<std::int64_t> noteOnSamples(const std::vector<PlayedNote>& notes)
{
    std::vector<std::int64_t> result;
    for (const auto& note : notes)
        result.push_back(note.on);
    return result;
}
/** The first way `notes` differs from `reference` (count, pitch, velocity, or a note-on or
    note-off more than `toleranceSamples` away), or an empty text when they agree. */
inline std::string firstDifference(const std::vector<PlayedNote>& reference,
                                   const std::vector<PlayedNote>& notes, std::int64_t toleranceSamples)
{
    if (notes.size() != reference.size())
        return std::to_string(notes.size()) + " notes instead of " + std::to_string(reference.size());
    const auto far = [&](std::int64_t a, std::int64_t b)
    { return (a > b ? a - b : b - a) > toleranceSamples; };
    for (std::size_t i = 0; i < notes.size(); ++i)
    {
        const auto& a = notes[i];
        const auto& b = reference[i];
        if (a.note != b.note || a.velocity != b.velocity || far(a.on, b.on) || far(a.off, b.off))
            return "note " + std::to_string(i) + ": " + std::to_string(a.note) + "/" +
                   std::to_string(a.velocity) + " at " + std::to_string(a.on) + ".." + std::to_string(a.off) +
                   " instead of " + std::to_string(b.note) + "/" + std::to_string(b.velocity) + " at " +
                   std::to_string(b.on) + ".." + std::to_string(b.off);
    }
    return {};
}
} // namespace noteweft
