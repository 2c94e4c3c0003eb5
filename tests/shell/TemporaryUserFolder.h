/*
 * Redirects HOME and XDG_CONFIG_HOME into a fresh temporary folder for one object's lifetime. The
 * constructor saves the old values, creates the folder and points the variables at it and at its
 * config child. The destructor restores or unsets them, then deletes the folder.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace noteweft
{

/** Points HOME and XDG_CONFIG_HOME at a fresh temporary folder for one test. */
class TemporaryUserFolder
{
public:
    TemporaryUserFolder()
        : savedHome(copy(std::getenv("HOME"))), savedConfig(copy(std::getenv("XDG_CONFIG_HOME"))),
          folder(juce::File::createTempFile("noteweft-presets"))
    {
        folder.createDirectory();
        ::setenv("HOME", folder.getFullPathName().toRawUTF8(), 1);
        ::setenv("XDG_CONFIG_HOME", folder.getChildFile("config").getFullPathName().toRawUTF8(), 1);
    }
    ~TemporaryUserFolder()
    {
        restore("HOME", savedHome);
        restore("XDG_CONFIG_HOME", savedConfig);
        folder.deleteRecursively();
    }

    juce::File root() const { return folder; }

private:
    static void restore(const char* name, const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // The getenv text is copied, because a later setenv may overwrite it.
    static std::optional<std::string> copy(const char* value)
    {
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }

    std::optional<std::string> savedHome, savedConfig;
    juce::File folder;

public:
    // With copying deleted, the variables are restored and the folder deleted only once.
    TemporaryUserFolder(const TemporaryUserFolder&) = delete;
};
} // namespace noteweft
