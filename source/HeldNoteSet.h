#pragma once

#include <array>
#include <cstddef>

namespace noteweft
{

/** An ascending set of note numbers without duplicates, with fixed storage so that adding
    and removing never allocate on the audio thread. It holds at most `capacity` numbers,
    one for every MIDI note; an addition to a full set is ignored. */
class HeldNoteSet
{
public:
    static constexpr int capacity = 128;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    int operator[](int index) const noexcept { return notes[static_cast<std::size_t>(index)]; }
    const int* begin() const noexcept { return notes.data(); }
    const int* end() const noexcept { return notes.data() + count; }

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
        ++count;
    }

    /** Removes the note; returns whether it was there. */
    bool remove(int note) noexcept
    {
        const int index = lowerBound(note);
        if (index >= count || notes[static_cast<std::size_t>(index)] != note)
            return false;
        for (int i = index; i < count - 1; ++i)
            notes[static_cast<std::size_t>(i)] = notes[static_cast<std::size_t>(i + 1)];
        --count;
        return true;
    }

    bool contains(int note) const noexcept
    {
        const int index = lowerBound(note);
        return index < count && notes[static_cast<std::size_t>(index)] == note;
    }

    void clear() noexcept { count = 0; }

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
    int count = 0;
};
} // namespace noteweft
