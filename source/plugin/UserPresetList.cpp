/*
 * Builds the menu's tree of user presets by walking a folder recursively. Scanner lists each
 * directory, charges every entry to one budget shared by the whole walk, and sorts the presets and
 * subfolders it keeps by natural name order. A folder's presets are appended to list.files before
 * its subfolders are scanned, so files ends up in menu order.
 */
#include "plugin/UserPresetList.h"

#include "plugin/Presets.h"

#include <algorithm>

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace noteweft
{

namespace
{
enum class EntryKind
{
    other,
    folder,
    regularFile
};

/** What the entry itself is, links not followed. */
EntryKind kindOf(const juce::File& entry)
{
#if JUCE_WINDOWS
    if (entry.isSymbolicLink())
        return EntryKind::other;
    return entry.isDirectory() ? EntryKind::folder
                               : (entry.existsAsFile() ? EntryKind::regularFile : EntryKind::other);
#else
    // lstat describes a link itself rather than its target, so a link counts as neither a folder
    // nor a regular file.
    struct stat status
    {
    };
    if (::lstat(entry.getFullPathName().toRawUTF8(), &status) != 0)
        return EntryKind::other;
    if (S_ISDIR(status.st_mode))
        return EntryKind::folder;
    return S_ISREG(status.st_mode) ? EntryKind::regularFile : EntryKind::other;
#endif
}

struct Scanner
{
    UserPresetList& list;
    // The budget covers the whole walk, not each folder: once 500 entries have been seen anywhere,
    // every later folder stops at once.
    int entriesLeft = UserPresetList::maximumEntries;

    void scan(const juce::File& directory, UserPresetList::Folder& folder, int depth)
    {
        juce::Array<juce::File> presets;
        juce::Array<juce::File> subfolders;
        for (const auto& entry : juce::RangedDirectoryIterator(
                 directory, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            if (entriesLeft <= 0)
                break;
            // The entry is counted before the dot and kind checks, so skipped entries use up the
            // budget too.
            --entriesLeft;
            const auto file = entry.getFile();
            if (file.getFileName().startsWithChar('.'))
                continue;
            const auto kind = kindOf(file);
            // The top folder is scanned at depth 1, so with maximumDepth 3 folders down to depth 3
            // are scanned, and folders inside those are ignored.
            if (kind == EntryKind::folder && depth < UserPresetList::maximumDepth)
                subfolders.add(file);
            else if (kind == EntryKind::regularFile && file.hasFileExtension(Presets::fileExtension))
                presets.add(file);
        }

        const auto byName = [](const juce::File& a, const juce::File& b)
        { return a.getFileName().compareNatural(b.getFileName()) < 0; };
        std::sort(presets.begin(), presets.end(), byName);
        std::sort(subfolders.begin(), subfolders.end(), byName);

        for (const auto& preset : presets)
        {
            folder.presets.push_back(int(list.files.size()));
            list.files.push_back(preset);
        }
        for (const auto& subfolder : subfolders)
        {
            UserPresetList::Folder inner;
            inner.name = UserPresetList::displayName(subfolder.getFileName());
            scan(subfolder, inner, depth + 1);
            // A folder with no preset anywhere below it is left out of the menu.
            if (!inner.presets.empty() || !inner.folders.empty())
                folder.folders.push_back(std::move(inner));
        }
    }
};
} // namespace

UserPresetList UserPresetList::scan(const juce::File& folder)
{
    UserPresetList list;
    if (kindOf(folder) == EntryKind::folder)
        Scanner{list}.scan(folder, list.top, 1);
    return list;
}

juce::String UserPresetList::displayName(const juce::String& fileName)
{
    juce::String clean;
    for (auto p = fileName.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Drops C0 and C1 controls, DEL, line and paragraph separators, and bidi embedding,
        // override and isolate marks.
        if (c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && c != 0x2028 && c != 0x2029 &&
            !(c >= 0x202a && c <= 0x202e) && !(c >= 0x2066 && c <= 0x2069))
            clean += juce::String::charToString(c);
    }
    clean = clean.trim();
    if (clean.length() > longestName)
    {
        // With longestName 80, half is 39: a 100-character name keeps its first and last 39
        // characters around one ellipsis, 79 characters in all.
        const int half = (longestName - 1) / 2;
        clean = clean.substring(0, half) + juce::String::charToString(0x2026) +
                clean.substring(clean.length() - half);
    }
    return clean;
}
} // namespace noteweft
