#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace noteweft
{

/** The files a run writes, written all or none. Each regular file is written into a new file
    beside it, flushed to the disk and checked, and only when every one of them was written
    are they renamed into place; a failed write leaves every earlier file as it was. A target
    that is not a regular file (a device such as /dev/null, a pipe) is written in place, and
    so is standard output. POSIX only, like the program. */
class OutputFiles
{
public:
    void add(const juce::File& target, juce::MemoryBlock bytes);
    void addStandardOutput(juce::MemoryBlock bytes);

    /** One line naming a target that cannot be written (its folder is missing, it is a
        folder, no permission), or nothing. */
    juce::String checkTargets() const;

    /** Writes every file; on a failure writes none, removes what it made and sets `error` to
        one line naming the file and the reason. */
    bool writeAll(juce::String& error);

private:
    struct Output
    {
        juce::File target; // none: standard output
        juce::MemoryBlock bytes;
    };
    std::vector<Output> outputs;
};

/** Whether two names lead to the same file: the same path once links and relative parts are
    resolved, or the same file on the disk (a hard link). */
bool nameTheSameFile(const juce::File& a, const juce::File& b);
} // namespace noteweft
