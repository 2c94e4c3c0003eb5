#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The editor needs the GUI side of the framework (message manager, look-and-feel, fonts)
// for the whole run; no display is needed unless a test asks for one.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI gui;
    return RUN_ALL_TESTS();
}
