#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The parameter tree and the settings' change messages need the framework's message
// system, so every test program starts it first.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
