#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <type_traits>

namespace noteweft
{

/** Hands a value too large for one atomic from one writer thread to one reader thread, whole:
    the writer publishes complete values, the reader takes the newest one when it likes.
    Neither side waits, locks or allocates (three slots: the writer's, the reader's and the
    newest published one, swapped through one atomic index). */
template <typename T> class LatestValueExchange
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    explicit LatestValueExchange(const T& initial = {}) noexcept { slots.fill(initial); }

    /** Writer only: makes `value` the newest published one. */
    void publish(const T& value) noexcept
    {
        slots[std::size_t(writerSlot)] = value;
        const std::uint8_t previous =
            published.exchange(std::uint8_t(writerSlot | freshBit), std::memory_order_acq_rel);
        writerSlot = previous & slotMask;
    }

    /** Reader only: the newest value published; the same as last time when nothing new came. */
    const T& takeLatest() noexcept
    {
        if ((published.load(std::memory_order_relaxed) & freshBit) != 0)
        {
            const std::uint8_t previous = published.exchange(readerSlot, std::memory_order_acq_rel);
            readerSlot = previous & slotMask;
        }
        return slots[std::size_t(readerSlot)];
    }

private:
    static constexpr std::uint8_t slotMask = 3;
    static constexpr std::uint8_t freshBit = 4;

    std::array<T, 3> slots;
    std::uint8_t writerSlot = 0; // the writer's own
    std::uint8_t readerSlot = 1; // the reader's own
    std::atomic<std::uint8_t> published{2};
};
} // namespace noteweft
