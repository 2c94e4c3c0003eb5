#include "plugin/UserSettings.h"

#include "plugin/FileAccess.h"
#include "plugin/XmlReaderGuards.h"

#include <memory>

namespace noteweft
{

namespace
{
constexpr const char* editorZoomKey = "editorZoom";
/** Far larger than the file this program writes; a larger one is not its. */
constexpr std::size_t largestFileSize = 64 * 1024;

// The file keeps the framework's PropertiesFile form, so that older files are read and
// other keys in it are kept: <PROPERTIES><VALUE name="..." val="..."/>...</PROPERTIES>.
constexpr const char* rootTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";
constexpr const char* nameAttribute = "name";
constexpr const char* valueAttribute = "val";

/** The settings as the file holds them; empty settings when there is no file; nothing when
    it exists but cannot be read or is not a file this program could have written (the
    framework's XML reader is not safe on every input, so it passes the same checks as a
    preset). */
std::unique_ptr<juce::XmlElement> readSettings()
{
    juce::MemoryBlock bytes;
    const auto outcome = FileAccess::readRegularFile(UserSettings::file(), largestFileSize, bytes);
    if (outcome == FileAccess::ReadOutcome::missing)
        return std::make_unique<juce::XmlElement>(rootTag);
    if (outcome != FileAccess::ReadOutcome::read)
        return nullptr;
    auto settings = XmlReaderGuards::readFileBytes(bytes);
    if (settings == nullptr || !settings->hasTagName(rootTag))
        return nullptr;
    return settings;
}

juce::XmlElement* findValue(juce::XmlElement& settings, const juce::String& key)
{
    for (auto* value : settings.getChildWithTagNameIterator(valueTag))
        if (value->getStringAttribute(nameAttribute) == key)
            return value;
    return nullptr;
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
    const auto settings = readSettings();
    const auto* value = settings != nullptr ? findValue(*settings, editorZoomKey) : nullptr;
    return value != nullptr ? value->getStringAttribute(valueAttribute).getIntValue() : fallback;
}

bool setEditorZoom(int percent)
{
    // A file that cannot be read is left alone: it may be one the player wants back.
    const auto settings = readSettings();
    if (settings == nullptr)
        return false;
    auto* value = findValue(*settings, editorZoomKey);
    if (value == nullptr)
    {
        value = settings->createNewChildElement(valueTag);
        value->setAttribute(nameAttribute, editorZoomKey);
    }
    value->setAttribute(valueAttribute, percent);
    value->deleteAllChildElements();

    const auto text = settings->toString();
    juce::String whyNot;
    return folder().createDirectory() &&
           FileAccess::replaceContents(file(), text.toRawUTF8(), text.getNumBytesAsUTF8(), whyNot);
}
} // namespace UserSettings
} // namespace noteweft
