/*
 * Shows the framework's file chooser dialog at the editor's zoom and in its colours, without
 * blocking. launch works out the scale from the given component and builds the dialog:
 * look-and-feel, filter, browser, then the ZoomedBox around the browser. It centres the box and
 * enters a modal state whose callback hands the selected file and the shown folder to the caller.
 * Deleting the returned object ends the modal state and takes the box down before the browser.
 */
#include "gui/PresetFileDialog.h"

#include "gui/EditorColours.h"

namespace noteweft
{

struct PresetFileDialog::ZoomedBox final : juce::FileChooserDialogBox
{
    ZoomedBox(const juce::String& title, juce::FileBrowserComponent& browser, bool warnAboutOverwriting,
              juce::Colour background, float zoom)
        : juce::FileChooserDialogBox(title, {}, browser, warnAboutOverwriting, background), scale(zoom)
    {
        // Made again now that the scale below applies: the base class put it on the desktop
        // before this class existed.
        const auto flags = getDesktopWindowStyleFlags();
        removeFromDesktop();
        addToDesktop(flags);
    }

    float getDesktopScaleFactor() const override
    {
        // The box's own scale times the desktop's global scale. launch divides the global scale
        // out, so it is applied only once.
        return scale * juce::Desktop::getInstance().getGlobalScaleFactor();
    }

    const float scale;
};

PresetFileDialog::ReadableLookAndFeel::ReadableLookAndFeel()
{
    raiseControlContrast(*this);
}

void PresetFileDialog::ReadableLookAndFeel::drawFileBrowserRow(
    juce::Graphics& g, int width, int height, const juce::File& file, const juce::String& filename,
    juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
    bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent& list)
{
    // The framework draws the size and the date in dark grey, hard to read on the dark list:
    // it draws the name here (in the width the name column has), this class the columns.
    const bool hasColumns = width > 450 && !isDirectory;
    // For example, a 600-pixel row puts the size column at 420 and the date at 480. The name is
    // drawn in the first 420 pixels, the size right-aligned in 420 to 472, and the date in 480 to
    // 592. Folders, and rows 450 wide or less, keep the framework's drawing across the full width.
    const int sizeX = juce::roundToInt(float(width) * 0.7f);
    const int dateX = juce::roundToInt(float(width) * 0.8f);
    juce::LookAndFeel_V4::drawFileBrowserRow(g, hasColumns ? sizeX : width, height, file, filename, icon,
                                             fileSizeDescription, fileTimeDescription, isDirectory,
                                             isItemSelected, itemIndex, list);
    if (!hasColumns)
        return;
    // When the list is not a Component, the text keeps whatever colour the framework's drawing
    // left set.
    if (auto* component = dynamic_cast<juce::Component*>(&list))
        g.setColour(component->findColour(
            isItemSelected ? juce::DirectoryContentsDisplayComponent::highlightedTextColourId
                           : juce::DirectoryContentsDisplayComponent::textColourId));
    g.setFont(float(height) * 0.6f);
    g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height,
                     juce::Justification::centredRight, 1);
    g.drawFittedText(fileTimeDescription, dateX, 0, width - 8 - dateX, height,
                     juce::Justification::centredRight, 1);
}

// The filter matches files by the given pattern and has no directory pattern. The browser uses
// that filter and has no preview component.
PresetFileDialog::PresetFileDialog(const juce::String& title, const juce::File& start,
                                   const juce::String& pattern, int browserFlags, float scale)
    : filter(pattern, {}, {}), browser(browserFlags, start, &filter, nullptr)
{
    browser.setLookAndFeel(&lookAndFeel);
    box = std::make_unique<ZoomedBox>(
        title, browser, (browserFlags & juce::FileBrowserComponent::warnAboutOverwriting) != 0,
        lookAndFeel.findColour(juce::ResizableWindow::backgroundColourId), scale);
    box->setLookAndFeel(&lookAndFeel);
}

PresetFileDialog::~PresetFileDialog()
{
    // Result 0 is one the modal callback ignores, so closing calls no `chosen`. The box is
    // destroyed before the browser it holds.
    box->exitModalState(0);
    box->setLookAndFeel(nullptr);
    box.reset();
    browser.setLookAndFeel(nullptr);
}

juce::ResizableWindow& PresetFileDialog::window()
{
    return *box;
}

std::unique_ptr<PresetFileDialog> PresetFileDialog::launch(const juce::String& title, const juce::File& start,
                                                           const juce::String& pattern, int browserFlags,
                                                           juce::Component& zoomedLike, Chosen chosen)
{
    // For example, an editor at 125% on a display with global scale 2 reports about 2.5. The box
    // then gets 1.25, and ZoomedBox multiplies it back to 2.5.
    const float scale = juce::Component::getApproximateScaleFactorForComponent(&zoomedLike) /
                        juce::Desktop::getInstance().getGlobalScaleFactor();
    std::unique_ptr<PresetFileDialog> dialog(
        new PresetFileDialog(title, start, pattern, browserFlags, scale));
    auto& box = *dialog->box;
    box.centreAroundComponent(zoomedLike.getTopLevelComponent(), 600, 500);
    auto& browser = dialog->browser;
    // The last argument stops the box from deleting itself when dismissed, because this object
    // owns it. A file is passed on only when the result is non-zero, at least one file is selected
    // and the callback is not empty.
    box.enterModalState(true,
                        juce::ModalCallbackFunction::create(
                            [&browser, done = std::move(chosen)](int result)
                            {
                                if (result != 0 && browser.getNumSelectedFiles() > 0 && done)
                                    done(browser.getSelectedFile(0), browser.getRoot());
                            }),
                        false);
    return dialog;
}
} // namespace noteweft
