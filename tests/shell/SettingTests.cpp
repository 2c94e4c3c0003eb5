#include "gui/widgets/ValueListener.h"
#include "plugin/AtomicSetting.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

#include <vector>

namespace noteweft
{

namespace
{
void pumpMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
}

struct CountingListener
{
    explicit CountingListener(juce::Value& value) : watched(value)
    {
        listener.onChange = [this](juce::Value&) { ++calls; };
        watched.addListener(&listener);
    }
    ~CountingListener() { watched.removeListener(&listener); }

    juce::Value& watched;
    quillmark::ValueListener listener;
    int calls = 0;
};
} // namespace

TEST(Setting, HoldsItsTypeAndNotifiesOnlyRealChangesAsynchronously)
{
    Setting<std::int64_t> key{0};
    CountingListener counter(key.getValue());

    key.getValue() = juce::var(static_cast<juce::int64>(-5));
    EXPECT_EQ(key.load(), -5);   // in place at once
    EXPECT_EQ(counter.calls, 0); // heard later, on the message thread
    pumpMessages();
    EXPECT_EQ(counter.calls, 1);

    key.store(-5); // equal value: nobody hears
    pumpMessages();
    EXPECT_EQ(counter.calls, 1);

    EXPECT_TRUE(key.getValue().getValue().isInt64());
    EXPECT_EQ(static_cast<juce::int64>(key.getValue().getValue()), -5);
}

TEST(Setting, ValuesThatReferToItShareTheAtomic)
{
    Setting<bool> replace{false};
    juce::Value view;
    view.referTo(replace.getValue());
    view = true;
    EXPECT_TRUE(replace.load());
    EXPECT_TRUE(static_cast<bool>(view.getValue()));
}

TEST(Setting, TheAlgorithmSetterTurnsOlderNumbersIntoLinearWhereTheyAreWritten)
{
    struct Case
    {
        int written;
        int stored;
        int direction; // Linear, after the write
        bool zigzag;
        bool choosesLinearAfresh;
    };
    // Before each write: Linear descending with zigzag.
    const Case cases[] = {
        {1, 3, 0, false, true}, {2, 3, 1, false, true}, {3, 3, 1, true, false},
        {0, 0, 1, true, false}, {5, 5, 1, true, false}, {-1, -1, 1, true, false},
    };
    for (const bool throughTheValue : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(juce::String(c.written) +
                         (throughTheValue ? " through the juce::Value" : " stored"));
            PluginProcessor processor;
            auto& set = processor.getParameterSet();
            set.linearParameters.direction.store(1);
            set.linearParameters.zigzag.store(true);
            const auto before = set.engineSettings().linearChosenAfresh;
            CountingListener counter(set.algorithm.getValue());

            if (throughTheValue)
                set.algorithm.getValue() = c.written;
            else
                set.algorithm.store(c.written);

            EXPECT_EQ(set.algorithm.load(), c.stored);
            EXPECT_EQ(set.linearParameters.direction.load(), c.direction);
            EXPECT_EQ(set.linearParameters.zigzag.load(), c.zigzag);
            const auto snapshot = set.engineSettings();
            EXPECT_EQ(snapshot.algorithm, c.stored) << "the engine never sees an older number";
            EXPECT_EQ(snapshot.linearChosenAfresh - before, c.choosesLinearAfresh ? 1u : 0u);
            pumpMessages();
            EXPECT_EQ(counter.calls, c.stored != 0 ? 1 : 0);
        }
}

TEST(Setting, AnOlderDocumentsNumberConvertsWithoutRestartingLinear)
{
    PluginProcessor processor;
    auto& set = processor.getParameterSet();
    const auto before = set.engineSettings().linearChosenAfresh;
    set.storeOlderAlgorithm(2);
    EXPECT_EQ(set.algorithm.load(), 3);
    EXPECT_EQ(set.linearParameters.direction.load(), 1);
    EXPECT_EQ(set.engineSettings().linearChosenAfresh, before);
}

TEST(ValueListener, AnEmptyListenerIgnoresChangesAndASetCallbackHearsThem)
{
    juce::Value value(1);
    quillmark::ValueListener listener;
    value.addListener(&listener);
    value = 2;
    pumpMessages(); // no callback yet: nothing to call, nothing to crash

    std::vector<int> heard;
    listener.onChange = [&](juce::Value& changed) { heard.push_back(int(changed.getValue())); };
    value = 3;
    pumpMessages();
    value.removeListener(&listener);
    value = 4;
    pumpMessages();
    EXPECT_EQ(heard, std::vector<int>{3});
}
} // namespace noteweft
