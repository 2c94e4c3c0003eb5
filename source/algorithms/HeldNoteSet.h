#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace noteweft
{

/** A read-only run of note numbers: the chord a note order plays over, ascending or in the
    order its keys were played. */
class ChordView
{
public:
    constexpr ChordView(const int* first, int count) noexcept : notes(first), length(count) {}

    int size() const noexcept { return length; }
    bool isEmpty() const noexcept { return length == 0; }
    int operator[](int index) const noexcept { return notes[index]; }
    const int* begin() const noexcept { return notes; }
    const int* end() const noexcept { return notes + length; }

private:
    const int* notes;
    int length;
};

/** An ascending set of note numbers without duplicates, with fixed storage so that adding
    and removing never allocate on the audio thread. It holds at most `capacity` numbers,
    one for every MIDI note; an addition to a full set is ignored. It also keeps the order
    in which its notes were added: a note added again keeps its place, a note removed leaves
    it, and added anew it goes to the end. */
class HeldNoteSet
{
public:
    static constexpr int capacity = 128;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    int operator[](int index) const noexcept { return notes[static_cast<std::size_t>(index)]; }
    const int* begin() const noexcept { return notes.data(); }
    const int* end() const noexcept { return notes.data() + count; }

    /** The notes ascending, as a view. */
    operator ChordView() const noexcept { return {notes.data(), count}; }
    /** The notes in the order they were added. */
    ChordView inAddedOrder() const noexcept { return {addedOrder.data(), count}; }

    /** Inserts the note where it keeps the set ascending; an equal note is left in place. */
    void add(int note) noexcept
    {
        const int index = lowerBound(note);
        if (index < count && notes[static_cast<std::size_t>(index)] == note)
            return;
        if (count == capacity)
            return;
        for (int i = count; i > index; --i)
            notes[static_cast<std::size_t>(i)] = notes[static_cast<std::size_t>(i - 1)];
        notes[static_cast<std::size_t>(index)] = note;
        addedOrder[static_cast<std::size_t>(count)] = note;
        ++count;
        ++changes;
    }

    /** Makes the set hold these notes, which are ascending and distinct (another set's). */
    void assignAscending(ChordView ascending) noexcept
    {
        count = std::min(ascending.size(), capacity);
        for (int i = 0; i < count; ++i)
            notes[static_cast<std::size_t>(i)] = addedOrder[static_cast<std::size_t>(i)] = ascending[i];
        ++changes;
    }

    /** Removes the note; returns whether it was there. */
    bool remove(int note) noexcept
    {
        const int index = lowerBound(note);
        if (index >= count || notes[static_cast<std::size_t>(index)] != note)
            return false;
        for (int i = index; i < count - 1; ++i)
            notes[static_cast<std::size_t>(i)] = notes[static_cast<std::size_t>(i + 1)];
        int place = 0;
        while (addedOrder[static_cast<std::size_t>(place)] != note)
            ++place;
        for (int i = place; i < count - 1; ++i)
            addedOrder[static_cast<std::size_t>(i)] = addedOrder[static_cast<std::size_t>(i + 1)];
        --count;
        ++changes;
        return true;
    }

    bool contains(int note) const noexcept
    {
        const int index = lowerBound(note);
        return index < count && notes[static_cast<std::size_t>(index)] == note;
    }

    void clear() noexcept
    {
        count = 0;
        ++changes;
    }

    /** Moves on with every change of the set (and every clearing), so that a reader can tell
        an unchanged set without comparing it. */
    std::uint32_t changeCount() const noexcept { return changes; }

private:
    int lowerBound(int note) const noexcept
    {
        int low = 0, high = count;
        while (low < high)
        {
            const int middle = (low + high) / 2;
            if (notes[static_cast<std::size_t>(middle)] < note)
                low = middle + 1;
            else
                high = middle;
        }
        return low;
    }

    std::array<int, capacity> notes{};
    std::array<int, capacity> addedOrder{};
    int count = 0;
    std::uint32_t changes = 0;
};
} // namespace noteweft
