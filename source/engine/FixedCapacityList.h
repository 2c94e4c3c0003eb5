#pragma once

#include <array>
#include <cstddef>

namespace noteweft
{

/** An ordered list with fixed storage, so that the audio thread never allocates. Adding to
    a full list fails and reports it; the caller decides what is safe to do instead. */
template <typename Item, int Capacity> class FixedCapacityList
{
public:
    static constexpr int capacity = Capacity;

    int size() const noexcept { return count; }
    bool isEmpty() const noexcept { return count == 0; }
    bool isFull() const noexcept { return count == Capacity; }
    const Item& operator[](int index) const noexcept { return items[static_cast<std::size_t>(index)]; }
    Item& operator[](int index) noexcept { return items[static_cast<std::size_t>(index)]; }
    const Item* begin() const noexcept { return items.data(); }
    const Item* end() const noexcept { return items.data() + count; }
    Item* begin() noexcept { return items.data(); }
    Item* end() noexcept { return items.data() + count; }

    void clear() noexcept { count = 0; }

    /** Inserts before position `index` (0 to size()); false when the list is full. */
    bool insert(int index, const Item& item) noexcept
    {
        if (count == Capacity || index < 0 || index > count)
            return false;
        for (int i = count; i > index; --i)
            items[static_cast<std::size_t>(i)] = items[static_cast<std::size_t>(i - 1)];
        items[static_cast<std::size_t>(index)] = item;
        ++count;
        return true;
    }

    bool add(const Item& item) noexcept { return insert(count, item); }

    void remove(int index) noexcept
    {
        if (index < 0 || index >= count)
            return;
        for (int i = index; i < count - 1; ++i)
            items[static_cast<std::size_t>(i)] = items[static_cast<std::size_t>(i + 1)];
        --count;
    }

    /** Removes every item for which `shouldRemove` is true, after handing it to `onRemove`;
        the items that stay keep their order. */
    template <typename Predicate, typename Action> void removeIf(Predicate&& shouldRemove, Action&& onRemove)
    {
        int kept = 0;
        for (int i = 0; i < count; ++i)
        {
            auto& item = items[static_cast<std::size_t>(i)];
            if (shouldRemove(item))
                onRemove(item);
            else
                items[static_cast<std::size_t>(kept++)] = item;
        }
        count = kept;
    }

private:
    std::array<Item, Capacity> items{};
    int count = 0;
};
} // namespace noteweft
