#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace noteweft
{

/** Writes a command's --help from its declared options: the command's description (its usage
    and what it does), then each group of options under its name, each option with its
    argument and then what it does, wrapped in a column of its own; the help flag last, then
    the footer. A line break in an option's description starts a new line there. */
class HelpFormatter : public CLI::FormatterBase
{
public:
    /** A line at the head of a group, written as an option is: what happens without any of
        the group's options. */
    void addLeadEntry(const std::string& group, std::string left, std::string text);
    /** A line after a group's options. */
    void addClosingNote(const std::string& group, std::string text);

    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;

    /** What the help shows left of an option's description: "-o, --output FILE",
        "--zigzag, --no-zigzag". */
    static std::string optionSummary(const CLI::Option& option);

private:
    struct GroupNotes
    {
        std::vector<std::pair<std::string, std::string>> leadEntries;
        std::string closingNote;
    };
    std::map<std::string, GroupNotes> notes;
};
} // namespace noteweft
