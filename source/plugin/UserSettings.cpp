#include "plugin/UserSettings.h"

#include "plugin/XmlReaderGuards.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace noteweft
{

namespace
{
constexpr const char* editorZoomKey = "editorZoom";
/** Far larger than the file this program writes; a larger one is not its. */
constexpr juce::int64 largestFileSize = 64 * 1024;

juce::PropertiesFile::Options fileOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".xml";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // saved when a value is kept, at once
    return options;
}

/** The settings as the file holds them, or nothing when it exists but is not a file this
    program could have written: the framework's XML reader is not safe on every input, so
    the file passes the same checks as a preset first. A missing file gives empty settings. */
std::unique_ptr<juce::PropertiesFile> openReadable()
{
    const auto settingsFile = UserSettings::file();
    if (settingsFile.exists())
    {
        juce::MemoryBlock bytes;
        if (settingsFile.isDirectory() || settingsFile.getSize() > largestFileSize ||
            !settingsFile.loadFileAsData(bytes) || XmlReaderGuards::readFileBytes(bytes) == nullptr)
            return nullptr;
    }
    return std::make_unique<juce::PropertiesFile>(settingsFile, fileOptions());
}
} // namespace

namespace UserSettings
{
juce::File folder()
{
    auto applicationData = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory);
#if JUCE_LINUX || JUCE_BSD
    // The framework always answers ~/.config; the XDG base directory rules let the user
    // move it with XDG_CONFIG_HOME, which counts when it is an absolute path.
    const auto configHome = juce::SystemStats::getEnvironmentVariable("XDG_CONFIG_HOME", {});
    if (juce::File::isAbsolutePath(configHome))
        applicationData = juce::File(configHome);
#endif
    return applicationData.getChildFile("Quillmark").getChildFile("Noteweft");
}

juce::File file()
{
    return folder().getChildFile("Settings.xml");
}

int editorZoom(int fallback)
{
    const auto settings = openReadable();
    return settings != nullptr ? settings->getIntValue(editorZoomKey, fallback) : fallback;
}

bool setEditorZoom(int percent)
{
    auto settings = openReadable();
    if (settings == nullptr)
    {
        file().deleteFile();
        settings = std::make_unique<juce::PropertiesFile>(file(), fileOptions());
    }
    settings->setValue(editorZoomKey, percent);
    return folder().createDirectory() && settings->save();
}
} // namespace UserSettings
} // namespace noteweft
