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

TEST(Setting, TheAlgorithmSettingHoldsTheNumberWrittenAndOnlyADocumentsReaderConvertsOlderOnes)
{
    // The older numbers 1 and 2 are turned into Linear where a document is read
    // (StateDocumentTests); written to the setting, every number is held as it is, and the
    // engine's snapshot carries that number alone.
    for (const int written : {1, 2, 3, 0, 5, -1})
    {
        SCOPED_TRACE(written);
        PluginProcessor processor;
        auto& set = processor.getParameterSet();
        set.linearParameters.direction.store(1);
        set.linearParameters.zigzag.store(true);
        set.algorithm.getValue() = written;
        EXPECT_EQ(set.algorithm.load(), written);
        EXPECT_EQ(set.linearParameters.direction.load(), 1);
        EXPECT_TRUE(set.linearParameters.zigzag.load());
        EXPECT_EQ(set.engineSettings().algorithm, written);
    }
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
