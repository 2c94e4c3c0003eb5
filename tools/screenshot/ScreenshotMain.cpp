// Renders the editor, as the Standalone shows it, to PNG files, one per algorithm options
// panel, without a display: editor.png (the default, Random), editor-linear.png and
// editor-spiral.png; and step-lanes.png, the step lane alone showing the Pitch lane of the
// "Five against Seven" preset. Each shows a C major chord shift-clicked on the on-screen keys while the
// Standalone's own transport plays at 120 BPM, so the live strip and the step lane show what
// plays. A plug-in's editor is the same but for the strip's Play button and playable keys.
//
//   noteweft_screenshot [--zoom PERCENT] OUTPUT_DIR [PICTURE...]
//
// At a zoom other than 100 the names end in "-PERCENT" (editor-200.png). PICTURE names the
// pictures to render (editor, editor-linear, editor-spiral, step-lanes); all of them by default.

#include "algorithms/AlgorithmType.h"
#include "gui/EditorZoom.h"
#include "gui/PluginEditor.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Presets.h"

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
    const char* preset = nullptr; // a factory preset loaded first; then the step lane alone
};

constexpr Picture pictures[] = {{AlgorithmType::Random, "editor"},
                                {AlgorithmType::Linear, "editor-linear"},
                                {AlgorithmType::Spiral, "editor-spiral"},
                                {AlgorithmType::Linear, "step-lanes", "Five against Seven"}};

/** Shift-clicks C4, E4 and G4 on the editor's keys and starts the own transport, then plays
    blocks from the song's start. */
void playChord(PluginProcessor& processor, PluginEditor& editor)
{
    processor.prepareToPlay(sampleRate, blockSize);
    auto& keyboard = editor.liveStrip.keyboard;
    for (const int note : {60, 64, 67})
    {
        const auto key = keyboard.keyArea(note);
        const juce::Point<float> point{key.getCentreX(), key.getBottom() - 3.0f};
        const auto now = juce::Time::getCurrentTime();
        keyboard.mouseDown(juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), point,
            juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier),
            1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &keyboard, &keyboard, now, point, now, 1, false));
    }
    processor.standaloneControls().transport->setPlaying(true);

    juce::AudioBuffer<float> audio(2, blockSize);
    for (int block = 0; block < blocksPlayed; ++block)
    {
        juce::MidiBuffer midi;
        processor.processBlock(audio, midi);
    }
}

bool renderEditor(const Picture& picture, int zoom, const juce::File& file)
{
    PluginProcessor processor(true);
    auto& settings = processor.getParameterSet();
    if (picture.preset != nullptr && !Presets::loadFactory(settings, picture.preset))
        return false;
    settings.randomParameters.key.getValue() = pictureKey;
    settings.algorithm.getValue() = picture.algorithm;

    // The editor reads the current settings when it is built, and the activity since then.
    std::unique_ptr<juce::AudioProcessorEditor> created(processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<PluginEditor*>(created.get());
    if (editor == nullptr)
        return false;
    editor->setZoom(zoom);
    playChord(processor, *editor);
    if (picture.preset != nullptr)
        editor->stepLane.showLane(StepLaneComponent::ShownLane::offsets);
    editor->liveStrip.refresh();
    editor->stepLane.refreshLitStep();

    const auto area =
        picture.preset != nullptr
            ? editor->getLocalArea(&editor->stepLane, editor->stepLane.getLocalBounds()).expanded(4)
            : editor->getLocalBounds();
    const auto image = editor->createComponentSnapshot(area, true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

int usage(const char* program)
{
    std::cerr << "usage: " << program << " [--zoom PERCENT] OUTPUT_DIR [PICTURE...]\n"
              << "  PERCENT: 75, 90, 100, 125, 150 or 200; PICTURE: editor, editor-linear, editor-spiral, "
                 "step-lanes\n";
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
        if (!renderEditor(picture, zoom, file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFullPathName() << "\n";
    }
    return 0;
}
