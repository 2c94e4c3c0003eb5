#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace noteweft
{

/** A juce::Value source that keeps its value in an atomic of the setting's own type.

    Writers and listeners on the message thread use the ordinary juce::Value interface and
    get its asynchronous change messages; a write of an equal value notifies nobody. The
    audio thread reads the atomic directly, with no juce::var, lock or allocation, and
    writes through storeFromAudioThread, whose change message is sent later from the
    message thread by deliverPendingChange. */
template <typename T> class AtomicValueSource final : public juce::Value::ValueSource
{
    static_assert(std::is_same_v<T, bool> || std::is_same_v<T, std::int32_t> ||
                  std::is_same_v<T, std::int64_t>);

public:
    explicit AtomicValueSource(T initialValue) : current(initialValue) {}

    juce::var getValue() const override
    {
        if constexpr (std::is_same_v<T, std::int64_t>)
            return juce::var(static_cast<juce::int64>(load()));
        else
            return juce::var(load());
    }

    void setValue(const juce::var& newValue) override { store(fromVar(newValue)); }

    T load() const noexcept { return current.load(std::memory_order_acquire); }

    void store(T newValue)
    {
        if (current.exchange(newValue, std::memory_order_acq_rel) != newValue)
            sendChangeMessage(false);
    }

    void storeFromAudioThread(T newValue) noexcept
    {
        if (current.exchange(newValue, std::memory_order_acq_rel) != newValue)
            changeMessagePending.store(true, std::memory_order_release);
    }

    void deliverPendingChange()
    {
        if (changeMessagePending.exchange(false, std::memory_order_acq_rel))
            sendChangeMessage(false);
    }

    static T fromVar(const juce::var& v)
    {
        if constexpr (std::is_same_v<T, bool>)
            return static_cast<bool>(v);
        else if constexpr (std::is_same_v<T, std::int32_t>)
            return static_cast<int>(v);
        else
            return static_cast<juce::int64>(v);
    }

private:
    std::atomic<T> current;
    std::atomic<bool> changeMessagePending{false};
};

/** One algorithm setting: a juce::Value for the message thread (editor, state, listeners)
    over an atomic that the audio thread reads and writes without locking. */
template <typename T> class Setting
{
public:
    explicit Setting(T initialValue) : source(new AtomicValueSource<T>(initialValue)), value(source) {}

    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    /** The juce::Value, for reading, writing and listening on the message thread. */
    juce::Value& getValue() noexcept { return value; }

    /** Lock-free read, safe on any thread. */
    T load() const noexcept { return source->load(); }

    /** Write from the message thread; listeners hear of a change asynchronously. */
    void store(T newValue) { source->store(newValue); }

    /** Write from the audio thread: no lock, no allocation; the change message follows
        when the message thread calls deliverPendingChange. */
    void storeFromAudioThread(T newValue) noexcept { source->storeFromAudioThread(newValue); }

    void deliverPendingChange() { source->deliverPendingChange(); }

private:
    AtomicValueSource<T>* source; // owned by value (reference-counted)
    juce::Value value;
};
} // namespace noteweft
