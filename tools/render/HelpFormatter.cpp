/*
 * Builds a command's --help text from its CLI11 options. make_help collects the app's
 * non-positional options other than the help flag, sorts them into groups in the order each group
 * first appears, and for each group writes its lead entries, its options and its closing note; the
 * help flag and the footer come last. writeEntry pads the left side out to the text column and
 * wrapInto fills the description's words up to the line width. Notes are keyed by group name, so
 * they only appear if they are added under the exact group name the options use.
 */
#include "HelpFormatter.h"

#include <algorithm>
#include <sstream>

namespace noteweft
{

namespace
{
// Descriptions start at column 26, and wrapped lines stop at 92 characters, indent included.
constexpr std::size_t textColumn = 26;
constexpr std::size_t lineWidth = 92;

/** The words of `text`, wrapped into lines that start at `column`; the first line goes on
    `line`, which holds what stands left of the text. */
void wrapInto(std::string& out, std::string line, const std::string& text, std::size_t column)
{
    const std::string indent(column, ' ');
    std::istringstream paragraphs(text);
    bool first = true;
    // Each line of `text` starts a fresh output line at the indent; only the first one keeps what
    // `line` held on entry.
    for (std::string paragraph; std::getline(paragraphs, paragraph);)
    {
        if (!first)
            line = indent;
        first = false;
        bool lineHasWords = false;
        std::istringstream words(paragraph);
        for (std::string word; words >> word;)
        {
            // A word wraps only when the line already holds words, so a single word wider than the
            // line overflows it instead of looping forever.
            if (lineHasWords && line.size() + 1 + word.size() > lineWidth)
            {
                out += line + "\n";
                line = indent;
                lineHasWords = false;
            }
            line += (lineHasWords ? " " : "") + word;
            lineHasWords = true;
        }
        // An empty paragraph still writes its line: the left text for the first one, otherwise the
        // indent alone.
        out += line + "\n";
    }
}

/** One entry: the option and its argument, then what it does in the text column (on a line
    of its own when the option is too wide). */
void writeEntry(std::string& out, const std::string& left, const std::string& text)
{
    std::string line = "  " + left;
    // A left side that reaches the column, such as a 24-character summary plus its two leading
    // spaces, gets its own line, and the description then starts on a blank padded line.
    if (line.size() >= textColumn)
    {
        out += line + "\n";
        line.clear();
    }
    // At this point the line is always shorter than the column, so resize only pads it with
    // spaces.
    line.resize(textColumn, ' ');
    wrapInto(out, line, text, textColumn);
}
} // namespace

void HelpFormatter::addLeadEntry(const std::string& group, std::string left, std::string text)
{
    notes[group].leadEntries.emplace_back(std::move(left), std::move(text));
}

void HelpFormatter::addClosingNote(const std::string& group, std::string text)
{
    notes[group].closingNote = std::move(text);
}

std::string HelpFormatter::optionSummary(const CLI::Option& option)
{
    std::string names;
    for (const auto& name : option.get_snames())
        names += (names.empty() ? "-" : ", -") + name;
    for (const auto& name : option.get_lnames())
        names += (names.empty() ? "--" : ", --") + name;
    // Only an option that takes a value and names its type gets the type appended, so flags show
    // their names alone.
    if (option.get_items_expected_max() > 0 && !option.get_type_name().empty())
        names += " " + option.get_type_name();
    return names;
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const
{
    std::string out = app->get_description() + "\n";
    const auto* help = app->get_help_ptr();
    const auto shown = app->get_options([help](const CLI::Option* option)
                                        { return option->nonpositional() && option != help; });

    std::vector<std::string> groups; // in the order of their first option
    for (const auto* option : shown)
        if (std::find(groups.begin(), groups.end(), option->get_group()) == groups.end())
            groups.push_back(option->get_group());

    for (const auto& group : groups)
    {
        out += "\n" + group + "\n";
        const auto groupNotes = notes.find(group);
        if (groupNotes != notes.end())
            for (const auto& [left, text] : groupNotes->second.leadEntries)
                writeEntry(out, left, text);
        for (const auto* option : shown)
            if (option->get_group() == group)
                writeEntry(out, optionSummary(*option), option->get_description());
        // The closing note is indented by two spaces, like the options' names, not by the
        // description column.
        if (groupNotes != notes.end() && !groupNotes->second.closingNote.empty())
            wrapInto(out, "  ", groupNotes->second.closingNote, 2);
    }

    if (help != nullptr)
    {
        out += "\n";
        writeEntry(out, optionSummary(*help), help->get_description());
    }
    const auto footer = app->get_footer();
    if (!footer.empty())
        out += "\n" + footer + "\n";
    return out;
}
} // namespace noteweft
