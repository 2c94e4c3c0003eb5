// Renders the plug-in's editor to PNG files, one per algorithm options panel, without a
// display: editor.png (the default, Random), editor-linear.png and editor-spiral.png. Each
// shows a C major chord held while the host plays at 120 BPM, so the live strip and the
// step lane show what plays.
//
//   noteweft_screenshot [--zoom PERCENT] OUTPUT_DIR [PICTURE...]
//
// At a zoom other than 100 the names end in "-PERCENT" (editor-200.png). PICTURE names the
// pictures to render (editor, editor-linear, editor-spiral); all three by default.

#include "engine/AlgorithmType.h"
#include "gui/EditorZoom.h"
#include "gui/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include "ScriptedPlayHead.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>
#include <memory>
#include <vector>

namespace noteweft
{

namespace
{
// A fixed key, so the pictures do not change from one run to the next.
constexpr juce::int64 pictureKey = 0x5eedc0de2024;
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// Into the second step of 1/8 at 120 BPM (12000 samples each), its note sounding.
constexpr int blocksPlayed = 40;

struct Picture
{
    int algorithm;
    const char* name;
};

constexpr Picture pictures[] = {{AlgorithmType::Random, "editor"},
                                {AlgorithmType::Linear, "editor-linear"},
                                {AlgorithmType::Spiral, "editor-spiral"}};

/** Holds C4, E4 and G4 from the first block while the host plays from the song's start. */
void playChord(PluginProcessor& processor)
{
    testhost::ScriptedPlayHead playHead;
    processor.setPlayHead(&playHead);
    processor.prepareToPlay(sampleRate, blockSize);
    juce::AudioBuffer<float> audio(2, blockSize);
    for (int block = 0; block < blocksPlayed; ++block)
    {
        juce::MidiBuffer midi;
        if (block == 0)
            for (const int note : {60, 64, 67})
                midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
        playHead.state = testhost::TransportState::playingAt(std::int64_t(block) * blockSize, sampleRate);
        processor.processBlock(audio, midi);
    }
    processor.setPlayHead(nullptr);
}

bool renderEditor(int algorithm, int zoom, const juce::File& file)
{
    PluginProcessor processor;
    auto& settings = processor.getParameterSet();
    settings.randomParameters.key.getValue() = pictureKey;
    settings.algorithm.getValue() = algorithm;

    // The editor reads the current settings when it is built, and the activity since then.
    std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<PluginEditor*>(created.get());
    if (editor == nullptr)
        return false;
    editor->setZoom(zoom);
    playChord(processor);
    editor->liveStrip.refresh();
    editor->stepLane.refreshLitStep();

    const auto image = editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

int usage(const char* program)
{
    std::cerr << "usage: " << program << " [--zoom PERCENT] OUTPUT_DIR [PICTURE...]\n"
              << "  PERCENT: 100, 125, 150 or 200; PICTURE: editor, editor-linear, editor-spiral\n";
    return 2;
}
} // namespace
} // namespace noteweft

int main(int argc, char** argv)
{
    using namespace noteweft;
    std::vector<juce::String> arguments(argv + 1, argv + argc);
    int zoom = EditorZoom::standard;
    if (arguments.size() >= 2 && arguments[0] == "--zoom")
    {
        zoom = arguments[1].getIntValue();
        if (!EditorZoom::isOffered(zoom) || arguments[1] != juce::String(zoom))
            return usage(argv[0]);
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.empty() || arguments[0].startsWith("-"))
        return usage(argv[0]);

    std::vector<Picture> chosen;
    for (auto name = arguments.begin() + 1; name != arguments.end(); ++name)
    {
        const auto match = std::find_if(std::begin(pictures), std::end(pictures),
                                        [&](const Picture& p) { return *name == p.name; });
        if (match == std::end(pictures))
            return usage(argv[0]);
        chosen.push_back(*match);
    }
    if (chosen.empty())
        chosen.assign(std::begin(pictures), std::end(pictures));

    juce::ScopedJuceInitialiser_GUI gui;
    const auto directory = juce::File::getCurrentWorkingDirectory().getChildFile(arguments[0]);
    if (!directory.createDirectory())
    {
        std::cerr << "cannot create " << directory.getFullPathName() << "\n";
        return 1;
    }

    const juce::String suffix = zoom == EditorZoom::standard ? juce::String() : "-" + juce::String(zoom);
    for (const auto& picture : chosen)
    {
        const auto file = directory.getChildFile(picture.name + suffix + ".png");
        if (!renderEditor(picture.algorithm, zoom, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
