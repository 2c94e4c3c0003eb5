/*
 * Reads, checks, applies and writes preset documents, and keeps a text snapshot of the settings so
 * that a later change to them can be noticed. A file is read with a size limit and the guarded XML
 * reader, and then problemWith checks it, in this order: the root tag, the version, the parameters
 * element and the pattern. Only a document that passes is handed to StateDocument::apply. After a
 * successful apply or save, rememberSettings stores settingsText in the parameter set, and
 * isModified compares a fresh settingsText against that snapshot. Saving renames the settings
 * after the file first and puts the old name back if the write fails.
 */
#include "plugin/Presets.h"

#include "plugin/FactoryPresets.h"
#include "plugin/FileAccess.h"
#include "plugin/ParameterSet.h"
#include "plugin/PatternElement.h"
#include "plugin/SettingList.h"
#include "plugin/StateDocument.h"
#include "plugin/UserSettings.h"
#include "plugin/XmlReaderGuards.h"

#include <cstring>

namespace noteweft
{

namespace
{
namespace Names = StateDocument::Names;

/** Larger than any preset the plug-in writes, by far; a bigger file is not one of them. */
constexpr std::size_t largestFileSize = 1 << 20;

// The kind of problem found and a reason that finishes the sentence "it is ..." or "it holds ...";
// the default, none with an empty reason, means the document can be applied.
struct DocumentProblem
{
    Presets::LoadProblem problem = Presets::LoadProblem::none;
    juce::String reason;
};

/** Why a document of the right kind cannot be applied as a preset, or nothing. */
DocumentProblem problemWith(const juce::XmlElement& document)
{
    using Presets::LoadProblem;
    if (!document.hasTagName(StateDocument::rootName))
        return {LoadProblem::notAPreset,
                "it is not a Noteweft preset (its root is <" + document.getTagName() + ">)"};
    // A missing version attribute reads as 0.
    const auto version = document.getIntAttribute(Names::version, 0);
    if (version != StateDocument::currentVersion)
        return {LoadProblem::otherVersion, "it is a preset of version " + juce::String(version) +
                                               ", and this Noteweft reads version " +
                                               juce::String(StateDocument::currentVersion)};
    if (document.getChildByName(ParameterSet::treeType) == nullptr)
        return {LoadProblem::notAPreset, "it holds no parameters"};
    // The pattern element is optional, because a document without it reads the default pattern, so
    // it is only checked when present.
    if (const auto* pattern = document.getChildByName(Names::patternElement))
    {
        if (!PatternElement::stepsParse(*pattern))
            return {LoadProblem::damaged, "its step pattern cannot be read"};
    }
    return {};
}
} // namespace

namespace Presets
{
juce::File userFolder()
{
    return UserSettings::folder().getChildFile("Presets");
}

juce::String settingsText(ParameterSet& parameters)
{
    // Host parameters come first as "id=value" lines, each rounded to four decimals, so
    // differences beyond the fourth decimal do not count as a change.
    juce::String text;
    for (const auto& parameter : hostParameterList())
        text << parameter.id << "=" << juce::String(parameter.read(parameters), 4) << "\n";
    juce::XmlElement root(StateDocument::rootName);
    for (const auto& setting : storedSettingList())
    {
        // The preset element is skipped, so the name is left out and renaming alone never marks
        // the settings as modified.
        if (setting.element != nullptr && std::strcmp(setting.element, Names::presetElement) == 0)
            continue;
        // A setting with no element is written on the root; settings that share an element name go
        // into one child, which is made the first time it is needed.
        auto* element = &root;
        if (setting.element != nullptr)
        {
            element = root.getChildByName(setting.element);
            if (element == nullptr)
                element = root.createNewChildElement(setting.element);
        }
        setting.write(setting, parameters, *element);
    }
    return text + root.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void rememberSettings(ParameterSet& parameters)
{
    parameters.presetSettings = settingsText(parameters);
}

bool isModified(ParameterSet& parameters)
{
    // An empty snapshot means nothing has been loaded or saved since it was cleared, so the
    // settings count as unmodified.
    return parameters.presetSettings.isNotEmpty() && settingsText(parameters) != parameters.presetSettings;
}

bool apply(ParameterSet& parameters, const juce::XmlElement& document)
{
    // The check runs before applying, so a document that is not current changes nothing; the
    // snapshot is only taken after a successful apply.
    if (problemWith(document).problem != LoadProblem::none || !StateDocument::apply(document, parameters))
        return false;
    rememberSettings(parameters);
    return true;
}

bool loadFactory(ParameterSet& parameters, const juce::String& name)
{
    const auto document = FactoryPresets::document(name);
    return document != nullptr && apply(parameters, *document);
}

std::unique_ptr<juce::XmlElement> readFile(const juce::File& file, juce::String& error, LoadProblem* problem)
{
    // Every failure gives an error that starts with the file's name, sets the problem kind when a
    // pointer was given, and returns nullptr.
    const auto fail = [&error, &file, problem](
                          LoadProblem kind, const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        error = file.getFileName() + ": " + reason;
        if (problem != nullptr)
            *problem = kind;
        return nullptr;
    };
    // The kind is reset first, so a successful read leaves none.
    if (problem != nullptr)
        *problem = LoadProblem::none;

    juce::MemoryBlock bytes;
    // The read is capped at largestFileSize, which is 1 MiB (1 << 20 bytes).
    const auto outcome = FileAccess::readRegularFile(file, largestFileSize, bytes);
    if (outcome == FileAccess::ReadOutcome::tooLarge)
        return fail(LoadProblem::notAPreset, "it is too large to be a preset");
    if (outcome == FileAccess::ReadOutcome::missing)
        return fail(LoadProblem::missing, FileAccess::describe(outcome));
    if (outcome == FileAccess::ReadOutcome::unreadable)
        return fail(LoadProblem::unreadable, FileAccess::describe(outcome));
    // Any other outcome is reported as unreadable, with the described outcome added in brackets.
    if (outcome != FileAccess::ReadOutcome::read)
        return fail(LoadProblem::unreadable, "it cannot be read (" + FileAccess::describe(outcome) + ")");

    // The same guarded reader as a host's saved state.
    juce::String whyRefused;
    auto document = XmlReaderGuards::readFileBytes(bytes, &whyRefused);
    if (document == nullptr)
        return fail(LoadProblem::notAPreset, "it is " + whyRefused);
    // The document is well-formed XML but not an applicable preset, so the problem kind and reason
    // are passed on from problemWith.
    if (const auto found = problemWith(*document); found.problem != LoadProblem::none)
        return fail(found.problem, found.reason);
    return document;
}

bool loadFile(ParameterSet& parameters, const juce::File& file, juce::String& error, LoadProblem* problem)
{
    const auto document = readFile(file, error, problem);
    if (document == nullptr)
        return false;
    // StateDocument::apply can still refuse a document that passed readFile; that case is reported
    // as damaged.
    if (!apply(parameters, *document))
    {
        error = file.getFileName() + ": it cannot be applied";
        if (problem != nullptr)
            *problem = LoadProblem::damaged;
        return false;
    }
    // This runs after the snapshot, but the name is not part of settingsText. For example, a
    // nameless document loaded from "Mine.noteweft" is shown as "Mine".
    if (parameters.presetName.toString().isEmpty())
        parameters.presetName = file.getFileNameWithoutExtension();
    return true;
}

juce::String plainLoadError(const juce::File& file, LoadProblem problem)
{
    // notAPreset and none both fall through to the general sentence.
    const auto because = [problem]() -> juce::String
    {
        switch (problem)
        {
        case LoadProblem::missing:
            return "the file is not there any more";
        case LoadProblem::unreadable:
            return "the file cannot be read";
        case LoadProblem::otherVersion:
            return "it was saved by another version of " JucePlugin_Name;
        case LoadProblem::damaged:
            return "it is damaged";
        case LoadProblem::notAPreset:
        case LoadProblem::none:
            break;
        }
        return "it is not a " JucePlugin_Name " preset";
    };
    return file.getFileName() + " could not be loaded: " + because() + ".";
}

bool saveFile(ParameterSet& parameters, const juce::File& file, juce::String& error)
{
    // The old name is kept so that fail can restore it. The new name is set before the document is
    // made, so the saved file carries it.
    const auto previousName = parameters.presetName.getValue();
    parameters.presetName = file.getFileNameWithoutExtension();
    const auto text = StateDocument::create(parameters)->toString();
    const auto fail = [&](const juce::String& reason)
    {
        parameters.presetName = previousName;
        error = file.getFileName() + ": not saved, " + reason;
        return false;
    };

    // Makes the parent folder when it is missing; a failure here leaves the name restored and the
    // file untouched.
    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return fail("its folder cannot be made (" + folder.getErrorMessage() + ")");
    juce::String whyNot;
    if (!FileAccess::replaceContents(file, text.toRawUTF8(), text.getNumBytesAsUTF8(), whyNot))
        return fail(whyNot + (file.existsAsFile() ? " (the file is as it was)" : ""));
    rememberSettings(parameters);
    return true;
}

std::optional<juce::File> fileForName(const juce::File& folder, const juce::String& typedName,
                                      juce::String& error)
{
    // Surrounding spaces are trimmed before checking. For example, "Bass" becomes "Bass.noteweft",
    // and "Bass.NOTEWEFT" is kept as it is because the extension test ignores case.
    const auto name = typedName.trim();
    if (name.isEmpty() || name == "." || name == ".." || name.containsAnyOf("/\\") ||
        juce::File::isAbsolutePath(name))
    {
        error = typedName + ": it is not a preset's name (one holds no / or \\ and is not . or ..)";
        return std::nullopt;
    }
    return folder.getChildFile(name.endsWithIgnoreCase(fileExtension) ? name : name + fileExtension);
}
} // namespace Presets
} // namespace noteweft
