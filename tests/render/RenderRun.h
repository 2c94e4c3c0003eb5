#pragma once

// Running the built noteweft-render from tests: the program's exit code and what it printed,
// the notes of the files it writes, and a fixture with a folder of its own for each test.
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace noteweft
{

struct Run
{
    int exitCode = -1;
    juce::String output; // stdout, or stderr when the run was asked for errors
};

/** A command's exit code and what it printed on the streams asked for. */
inline Run runCommand(const juce::StringArray& command, int streams)
{
    juce::ChildProcess process;
    if (!process.start(command, streams))
        return {};
    Run run;
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish(60000);
    run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}

inline Run runRender(const juce::StringArray& arguments, bool readErrors = false)
{
    juce::StringArray command{NOTEWEFT_RENDER_PROGRAM};
    command.addArray(arguments);
    return runCommand(command, readErrors ? juce::ChildProcess::wantStdErr : juce::ChildProcess::wantStdOut);
}

/** Runs the program and returns standard output as bytes (the MIDI file of -o -). */
inline juce::MemoryBlock runRenderForBytes(const juce::StringArray& arguments, int& exitCode)
{
    juce::StringArray command{NOTEWEFT_RENDER_PROGRAM};
    command.addArray(arguments);
    juce::ChildProcess process;
    juce::MemoryBlock bytes;
    exitCode = -1;
    if (!process.start(command, juce::ChildProcess::wantStdOut))
        return bytes;
    char buffer[4096];
    for (int read; (read = process.readProcessOutput(buffer, sizeof(buffer))) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(read));
    process.waitForProcessToFinish(60000);
    exitCode = static_cast<int>(process.getExitCode());
    return bytes;
}

/** A shell command's exit code and what it printed (both streams). */
inline Run runShell(const juce::StringArray& command)
{
    return runCommand(command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
}

struct PlayedNote
{
    double tick;
    int note;
    int velocity;
    double length;
};

inline std::vector<PlayedNote> notesIn(const juce::File& midiFile, juce::MidiFile* fileOut = nullptr)
{
    juce::MidiFile file;
    juce::FileInputStream stream(midiFile);
    EXPECT_TRUE(stream.openedOk() && file.readFrom(stream)) << midiFile.getFullPathName();
    std::vector<PlayedNote> notes;
    for (int t = 0; t < file.getNumTracks(); ++t)
    {
        const auto& track = *file.getTrack(t);
        for (int i = 0; i < track.getNumEvents(); ++i)
        {
            const auto& m = track.getEventPointer(i)->message;
            if (m.isNoteOn())
            {
                const double end = track.getTimeOfMatchingKeyUp(i);
                notes.push_back(
                    {m.getTimeStamp(), m.getNoteNumber(), m.getVelocity(), end - m.getTimeStamp()});
            }
        }
    }
    if (fileOut != nullptr)
        *fileOut = file;
    return notes;
}

class RenderTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    juce::File folder;

    void SetUp() override
    {
        folder = folderName.getFile();
        ASSERT_TRUE(folder.createDirectory());
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File write(const juce::String& name, const juce::MemoryBlock& bytes)
    {
        auto file = folder.getChildFile(name);
        EXPECT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        return file;
    }

    juce::File path(const juce::String& name) const { return folder.getChildFile(name); }

    /** Renders and expects success; returns the output file. */
    juce::File render(const juce::File& input, const juce::String& outputName,
                      const juce::StringArray& options)
    {
        const auto output = path(outputName);
        juce::StringArray arguments{input.getFullPathName(), "-o", output.getFullPathName()};
        arguments.addArray(options);
        const auto run = runRender(arguments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        return output;
    }
};
} // namespace noteweft
