#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace noteweft
{

/** A juce::Value source that keeps its value in an atomic of the setting's own type.

    Writers and listeners on the message thread use the ordinary juce::Value interface and
    get its asynchronous change messages; a write of an equal value notifies nobody. The
    audio thread only reads the atomic, with no juce::var, lock or allocation. A setting may
    convert what is written to it before it is stored (see Setting::convertWith). */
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
        if (convert)
            newValue = convert(newValue);
        if (current.exchange(newValue, std::memory_order_acq_rel) != newValue)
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

    std::function<T(T)> convert; // message thread only

private:
    std::atomic<T> current;
};

/** What the saved document and the engine's snapshot need of a setting of any type: its value
    as a number (false and true are 0 and 1). */
class StoredValue
{
public:
    virtual ~StoredValue() = default;

    /** Lock-free read, safe on any thread. */
    virtual std::int64_t loadNumber() const noexcept = 0;

    /** Write from the message thread, through the setting's conversion. */
    virtual void storeNumber(std::int64_t number) = 0;
};

/** One algorithm setting: a juce::Value for the message thread (editor, state, listeners)
    over an atomic that the audio thread reads without locking. Only the message thread (or
    a host thread restoring the state) writes it. */
template <typename T> class Setting final : public StoredValue
{
public:
    explicit Setting(T initialValue = T{}) : source(new AtomicValueSource<T>(initialValue)), value(source) {}

    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

    /** The juce::Value, for reading, writing and listening on the message thread. */
    juce::Value& getValue() noexcept { return value; }

    /** Lock-free read, safe on any thread. */
    T load() const noexcept { return source->load(); }

    /** Write from the message thread; listeners hear of a change asynchronously. */
    void store(T newValue) { source->store(newValue); }

    /** Every value written, through the juce::Value or store, passes through `conversion`
        first: what the setting holds is what it returned. */
    void convertWith(std::function<T(T)> conversion) { source->convert = std::move(conversion); }

    std::int64_t loadNumber() const noexcept override { return static_cast<std::int64_t>(load()); }
    void storeNumber(std::int64_t number) override
    {
        if constexpr (std::is_same_v<T, bool>)
            store(number != 0);
        else
            store(static_cast<T>(number));
    }

private:
    AtomicValueSource<T>* source; // owned by value (reference-counted)
    juce::Value value;
};
} // namespace noteweft
