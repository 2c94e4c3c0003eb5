#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace noteweft
{

/** The preset file chooser where the platform offers none of its own (Linux without zenity
    or kdialog): the framework's file browser in a dialog drawn at the editor's zoom, in the
    editor's colours, with the size and date columns as readable as the names. It does not
    block: `launch` returns at once, and the choice arrives later on the message thread. */
class PresetFileDialog
{
public:
    /** The colours of the editor, and file rows whose size and date read as well as the name. */
    class ReadableLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        ReadableLookAndFeel();
        void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                                const juce::String& filename, juce::Image* icon,
                                const juce::String& fileSizeDescription,
                                const juce::String& fileTimeDescription, bool isDirectory,
                                bool isItemSelected, int itemIndex,
                                juce::DirectoryContentsDisplayComponent& list) override;
    };

    /** Receives the file chosen and the folder the browser showed then. */
    using Chosen = std::function<void(const juce::File& chosen, const juce::File& folderShown)>;

    /** Opens the dialog centred on `zoomedLike`, at its zoom; `chosen` is called when a file is
        chosen (not when it is cancelled). Close it by deleting it. */
    static std::unique_ptr<PresetFileDialog> launch(const juce::String& title, const juce::File& start,
                                                    const juce::String& pattern, int browserFlags,
                                                    juce::Component& zoomedLike, Chosen chosen);
    ~PresetFileDialog();

    /** The dialog window itself. */
    juce::ResizableWindow& window();
    /** The browser in it, where a name is typed. */
    juce::FileBrowserComponent& fileBrowser() { return browser; }

private:
    PresetFileDialog(const juce::String& title, const juce::File& start, const juce::String& pattern,
                     int browserFlags, float scale);

    struct ZoomedBox;

    ReadableLookAndFeel lookAndFeel; // first: it outlives what draws with it
    juce::WildcardFileFilter filter;
    juce::FileBrowserComponent browser;
    std::unique_ptr<ZoomedBox> box;

    JUCE_DECLARE_NON_COPYABLE(PresetFileDialog)
};
} // namespace noteweft
