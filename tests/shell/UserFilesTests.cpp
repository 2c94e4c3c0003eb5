// The player's files, read as untrusted input and written as work not to lose: only a regular
// file is read, never past its limit; a preset or the settings file is replaced only by a
// complete copy, and a failed save leaves the old file as it was and says why.
#include "NestedDocument.h"
#include "TemporaryUserFolder.h"
#include "plugin/FileAccess.h"
#include "plugin/ParameterSet.h"
#include "plugin/PluginProcessor.h"
#include "plugin/Presets.h"
#include "plugin/UserSettings.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace noteweft
{

namespace
{
using FileAccess::ReadOutcome;

juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE(file.loadFileAsData(bytes)) << file.getFullPathName();
    return bytes;
}

/** Lowers the process's file-size limit while it lives, which stops a write as a full disk
    does; SIGXFSZ is ignored meanwhile, so the write fails instead of ending the process. */
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes) : previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        auto lowered = saved;
        lowered.rlim_cur = bytes;
        EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int);
};

/** The names in the folder, hidden ones included: a failed save leaves no file behind. */
juce::StringArray namesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator(folder, false, "*", juce::File::findFilesAndDirectories))
        names.add(entry.getFile().getFileName());
    names.sort(false);
    return names;
}

juce::File makeFifo(const juce::File& file)
{
    EXPECT_EQ(::mkfifo(file.getFullPathName().toRawUTF8(), 0600), 0);
    return file;
}
} // namespace

// A FIFO as the settings file hung the editor's opening, /dev/zero as a preset grew the
// memory until the host aborted: their reported size is 0. Nothing here may block, and the
// test has a time limit.
TEST(UserFiles, OnlyARegularFileIsReadAndNeverPastItsLimit)
{
    TemporaryUserFolder user;
    const auto folder = user.root();
    const auto regular = folder.getChildFile("regular.txt");
    ASSERT_TRUE(regular.replaceWithText("0123456789"));
    const auto linkToZero = folder.getChildFile("zero.noteweft");
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(linkToZero, true));
    const auto linkToRegular = folder.getChildFile("link.txt");
    ASSERT_TRUE(regular.createSymbolicLink(linkToRegular, true));

    struct Case
    {
        const char* name;
        juce::File file;
        std::size_t limit;
        ReadOutcome outcome;
    };
    const Case cases[] = {
        {"a regular file", regular, 10, ReadOutcome::read},
        {"a link to one", linkToRegular, 10, ReadOutcome::read},
        {"one byte too large", regular, 9, ReadOutcome::tooLarge},
        {"a FIFO", makeFifo(folder.getChildFile("fifo")), 1 << 20, ReadOutcome::notARegularFile},
        {"/dev/zero", juce::File("/dev/zero"), 1 << 20, ReadOutcome::notARegularFile},
        {"/dev/urandom", juce::File("/dev/urandom"), 1 << 20, ReadOutcome::notARegularFile},
        {"a link to /dev/zero", linkToZero, 1 << 20, ReadOutcome::notARegularFile},
        {"a folder", folder, 1 << 20, ReadOutcome::folder},
        {"missing", folder.getChildFile("missing"), 1 << 20, ReadOutcome::missing},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        juce::MemoryBlock bytes;
        EXPECT_EQ(FileAccess::readRegularFile(c.file, c.limit, bytes), c.outcome);
        EXPECT_EQ(bytes.getSize(), c.outcome == ReadOutcome::read ? 10u : 0u);
    }

    // Through the routes: a preset, the settings file.
    PluginProcessor processor;
    juce::String error;
    EXPECT_FALSE(Presets::loadFile(processor.getParameterSet(), linkToZero, error));
    EXPECT_EQ(error, "zero.noteweft: it cannot be read (it is not a regular file)");
    EXPECT_FALSE(Presets::loadFile(processor.getParameterSet(), folder.getChildFile("fifo"), error));
    EXPECT_EQ(error, "fifo: it cannot be read (it is not a regular file)");

    ASSERT_TRUE(UserSettings::folder().createDirectory());
    makeFifo(UserSettings::file());
    EXPECT_EQ(UserSettings::editorZoom(100), 100);
    EXPECT_FALSE(UserSettings::setEditorZoom(150));
    struct stat status
    {
    };
    EXPECT_TRUE(::stat(UserSettings::file().getFullPathName().toRawUTF8(), &status) == 0 &&
                S_ISFIFO(status.st_mode))
        << "left alone";
}

TEST(UserFiles, AFailedPresetSaveLeavesTheOldFileAsItWasAndSaysWhy)
{
    TemporaryUserFolder user;
    const auto folder = user.root().getChildFile("presets");
    PluginProcessor processor;
    auto& set = processor.getParameterSet();
    const auto mine = folder.getChildFile("Mine.noteweft");
    juce::String error;
    ASSERT_TRUE(Presets::saveFile(set, mine, error)) << error;
    const auto saved = contentsOf(mine);
    const auto namesBefore = namesIn(folder);
    set.gate->setValueNotifyingHost(0.2f);

    {
        // A full disk, shown by the file-size limit: the new copy is cut short.
        const FileSizeLimit limit(64);
        EXPECT_FALSE(Presets::saveFile(set, mine, error));
    }
    EXPECT_EQ(error, "Mine.noteweft: not saved, File too large (the file is as it was)");
    EXPECT_EQ(contentsOf(mine), saved);
    EXPECT_EQ(namesIn(folder), namesBefore) << "no new file is left behind";
    EXPECT_EQ(set.presetName.toString(), "Mine");
    EXPECT_TRUE(Presets::isModified(set)) << "the change is still unsaved";

    // The target is a folder (with something in it).
    const auto folderTarget = folder.getChildFile("Folder.noteweft");
    ASSERT_TRUE(folderTarget.getChildFile("inside").create());
    EXPECT_FALSE(Presets::saveFile(set, folderTarget, error));
    EXPECT_EQ(error, "Folder.noteweft: not saved, it is a folder");
    EXPECT_TRUE(folderTarget.getChildFile("inside").existsAsFile());

    // A folder that cannot be written. Permission bits do not stop root, so there the folder
    // is a regular file instead.
    const auto plain = folder.getChildFile("plain.txt");
    ASSERT_TRUE(plain.replaceWithText("not a folder"));
    EXPECT_FALSE(Presets::saveFile(set, plain.getChildFile("Mine.noteweft"), error));
    EXPECT_TRUE(error.startsWith("Mine.noteweft: not saved, its folder cannot be made")) << error;
    if (::geteuid() != 0)
    {
        ASSERT_EQ(::chmod(folder.getFullPathName().toRawUTF8(), 0555), 0);
        EXPECT_FALSE(Presets::saveFile(set, mine, error));
        ::chmod(folder.getFullPathName().toRawUTF8(), 0755);
        EXPECT_TRUE(error.startsWith("Mine.noteweft: not saved, ")) << error;
        EXPECT_EQ(contentsOf(mine), saved);
    }

    // With room again, the save goes through and replaces the file whole.
    ASSERT_TRUE(Presets::saveFile(set, mine, error)) << error;
    EXPECT_NE(contentsOf(mine), saved);
    EXPECT_FALSE(Presets::isModified(set));
    PluginProcessor reloaded;
    ASSERT_TRUE(Presets::loadFile(reloaded.getParameterSet(), mine, error)) << error;
    EXPECT_FLOAT_EQ(reloaded.getParameterSet().gate->get(), set.gate->get());
}

TEST(UserFiles, TheSettingsFileKeepsEveryOtherKeyAndIsLeftAloneWhenItCannotBeRead)
{
    TemporaryUserFolder user;
    const auto file = UserSettings::file();
    ASSERT_TRUE(file.getParentDirectory().createDirectory());
    const juce::String withOtherKeys = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
                                       "  <VALUE name=\"lastFolder\" val=\"/home/me/presets\"/>\n"
                                       "  <VALUE name=\"editorZoom\" val=\"150\"/>\n"
                                       "  <VALUE name=\"window\">\n    <BOUNDS x=\"1\"/>\n  </VALUE>\n"
                                       "</PROPERTIES>\n";
    ASSERT_TRUE(file.replaceWithText(withOtherKeys));
    EXPECT_EQ(UserSettings::editorZoom(100), 150);
    ASSERT_TRUE(UserSettings::setEditorZoom(125));
    // Written as the framework writes XML, with CR LF line ends.
    EXPECT_EQ(file.loadFileAsString(),
              withOtherKeys.replace("val=\"150\"", "val=\"125\"").replace("\n", "\r\n"));
    EXPECT_EQ(UserSettings::editorZoom(100), 125);

    // A full disk: the old file stays.
    {
        const FileSizeLimit limit(16);
        EXPECT_FALSE(UserSettings::setEditorZoom(200));
    }
    EXPECT_EQ(UserSettings::editorZoom(100), 125);

    const auto padding = juce::String::repeatedString("x", 64 * 1024);
    const auto deep = nestedDocument(30000, "PROPERTIES");
    const std::pair<const char*, juce::String> unreadable[] = {
        {"over its size limit", withOtherKeys.replace("<PROPERTIES>", "<PROPERTIES><!--" + padding + "-->")},
        {"corrupt", "<PROPERTIES><VALUE name=\"editorZoom\" val=\"150\"/>"},
        {"deeply nested", juce::String(deep)},
        {"not the settings", "<html/>"},
    };
    for (const auto& [what, text] : unreadable)
    {
        SCOPED_TRACE(what);
        ASSERT_TRUE(file.replaceWithText(text));
        const auto before = contentsOf(file);
        EXPECT_EQ(UserSettings::editorZoom(100), 100);
        EXPECT_FALSE(UserSettings::setEditorZoom(200));
        EXPECT_EQ(contentsOf(file), before) << "neither deleted nor rewritten";
    }

    // No file yet: the first value makes it.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(UserSettings::setEditorZoom(200));
    EXPECT_EQ(UserSettings::editorZoom(100), 200);
}

// Typed without its extension, an existing preset's name was checked as typed and replaced
// unasked once the extension was added; a name with / or .. could lead out of the folder.
TEST(UserFiles, ATypedPresetNameIsCompletedAndStaysInItsFolder)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("chosen");
    const std::pair<const char*, const char*> completed[] = {
        {"Mine", "Mine.noteweft"},
        {"Mine.noteweft", "Mine.noteweft"},
        {"Mine.NOTEWEFT", "Mine.NOTEWEFT"},
        {" Mine ", "Mine.noteweft"},
        {"My..Preset", "My..Preset.noteweft"},
        {"Mine.txt", "Mine.txt.noteweft"},
    };
    for (const auto& [typed, expected] : completed)
    {
        juce::String error;
        const auto file = Presets::fileForName(folder, typed, error);
        ASSERT_TRUE(file.has_value()) << typed << ": " << error;
        EXPECT_EQ(*file, folder.getChildFile(expected)) << typed;
        EXPECT_EQ(file->getParentDirectory(), folder) << typed;
    }

    for (const auto* typed : {"", "  ", ".", "..", "../Mine", "a/b", "/etc/Mine", "..\\Mine", "sub\\Mine"})
    {
        juce::String error;
        EXPECT_FALSE(Presets::fileForName(folder, typed, error).has_value()) << typed;
        EXPECT_TRUE(error.contains("is not a preset's name")) << error;
    }
}
} // namespace noteweft
