// Renders the plug-in's editor to PNG files, one per algorithm options panel, without a
// display: editor.png (the default, Random), editor-linear.png and editor-spiral.png.
//
//   noteweft_screenshot OUTPUT_DIR

#include "engine/AlgorithmType.h"
#include "plugin/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>

namespace noteweft
{

namespace
{
// A fixed key, so the pictures do not change from one run to the next.
constexpr juce::int64 pictureKey = 0x5eedc0de2024;

bool renderEditor(int algorithm, const juce::File& file)
{
    PluginProcessor processor;
    auto& settings = processor.getParameterSet();
    settings.randomParameters.key.getValue() = pictureKey;
    settings.algorithm.getValue() = algorithm;

    // The editor reads the current settings when it is built.
    std::unique_ptr<juce::AudioProcessorEditor> editor(processor.createEditorIfNeeded());
    if (editor == nullptr)
        return false;

    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}
} // namespace
} // namespace noteweft

int main(int argc, char** argv)
{
    using namespace noteweft;
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " OUTPUT_DIR\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (!directory.createDirectory())
    {
        std::cerr << "cannot create " << directory.getFullPathName() << "\n";
        return 1;
    }

    const std::pair<int, const char*> pictures[] = {{AlgorithmType::Random, "editor.png"},
                                                    {AlgorithmType::Linear, "editor-linear.png"},
                                                    {AlgorithmType::Spiral, "editor-spiral.png"}};
    for (const auto& [algorithm, name] : pictures)
    {
        const auto file = directory.getChildFile(name);
        if (!renderEditor(algorithm, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
