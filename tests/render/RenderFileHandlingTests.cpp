// What noteweft-render reads and writes: a failed write or a full disk leaves earlier files
// as they were, no output overwrites the input or another output, and an input that is not a
// regular file or is nested too deeply is refused at once.
#include "NestedDocument.h"
#include "RenderFiles.h"
#include "RenderRun.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace noteweft
{

namespace
{
/** Runs the program where it must fail at once: its standard error, or a failure (and the
    program ended) when it still runs after ten seconds. */
Run runRenderThatMustFailAtOnce(const juce::StringArray& arguments)
{
    juce::StringArray command{NOTEWEFT_RENDER_PROGRAM};
    command.addArray(arguments);
    juce::ChildProcess process;
    if (!process.start(command, juce::ChildProcess::wantStdErr))
        return {};
    if (!process.waitForProcessToFinish(10000))
    {
        process.kill();
        ADD_FAILURE() << "still running: " << arguments.joinIntoString(" ");
        return {};
    }
    Run run;
    run.output = process.readAllProcessOutput();
    run.exitCode = static_cast<int>(process.getExitCode());
    return run;
}
} // namespace

// Four runs point one output or another at the full device. Each run must exit with 1, print one
// message naming that path, and leave the two earlier files byte for byte. The folder must hold
// the same number of entries afterwards, so no temporary file and no new state file is left
// behind.
TEST_F(RenderTest, AFailedWriteFailsAndLeavesEarlierFilesAsTheyWere)
{
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    // 14 is the length of "earlier output" without a closing zero, so the block holds exactly the
    // text the files start with.
    const juce::MemoryBlock earlier("earlier output", 14);
    const auto output = write("out.mid", earlier);
    const auto png = write("out.png", earlier);
    // The full device is named through a link in the test's folder: a tool that put a file of
    // its own in place of its target (as root it can) then replaces the link, not /dev/full.
    auto isFullDevice = []
    {
        // The empty braces zero the struct before stat fills it.
        struct stat status
        {
        };
        // Both checks matter: the path must exist and be a character device. A regular file left
        // at /dev/full would not report a full disk.
        return ::stat("/dev/full", &status) == 0 && S_ISCHR(status.st_mode);
    };
    if (!isFullDevice())
        GTEST_SKIP() << "this machine has no /dev/full device";
    const auto full = path("full.mid");
    // The second argument lets the link replace an existing entry of that name, so a leftover
    // full.mid from an earlier run does not fail the test.
    ASSERT_TRUE(juce::File("/dev/full").createSymbolicLink(full, true));
    const juce::String fullName = full.getFullPathName();
    // This count includes chord.mid, out.mid, out.png and full.mid. Any temporary or newly created
    // file left by a run shows up as a difference.
    const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories);

    // Cases in order: the full device as -o; a good -o with the full device as --png; the full
    // device as -o while --png and a new --save-state are also asked for; a --save-state alone. In
    // the third case new.state must not appear even though it could be written.
    const std::vector<juce::StringArray> cases{
        {input.getFullPathName(), "-o", fullName},
        {input.getFullPathName(), "-o", output.getFullPathName(), "--png", fullName},
        {input.getFullPathName(), "-o", fullName, "--png", png.getFullPathName(), "--save-state",
         path("new.state").getFullPathName()},
        {"--save-state", fullName},
    };
    for (const auto& arguments : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        const auto run = runRender(arguments, true);
        // This is checked again after every run. A run that replaced the link or the device would
        // otherwise make the later cases test something else.
        ASSERT_TRUE(isFullDevice() && full.isSymbolicLink());
        EXPECT_EQ(run.exitCode, 1);
        // trimEnd drops the closing newline, so the comparison covers the whole message and
        // nothing else on standard error.
        EXPECT_EQ(run.output.trimEnd(),
                  "noteweft-render: cannot write " + fullName + ": No space left on device");
        juce::MemoryBlock afterOutput, afterPng;
        EXPECT_TRUE(output.loadFileAsData(afterOutput) && afterOutput == earlier);
        EXPECT_TRUE(png.loadFileAsData(afterPng) && afterPng == earlier);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), filesBefore)
            << "no temporary left, no new file";
    }

    int exitCode = -1;
    // Control run: the same input written to standard output succeeds. This shows that the failure
    // below comes only from the full device.
    runRenderForBytes({input.getFullPathName(), "-o", "-"}, exitCode);
    EXPECT_EQ(exitCode, 0);
    // In sh -c the word after the script becomes $0 and the next $1, so "$0" is the program and
    // "$1" the input. The redirection sends the MIDI bytes of -o - to /dev/full.
    const auto toFull = runShell(
        {"sh", "-c", "\"$0\" \"$1\" -o - > /dev/full", NOTEWEFT_RENDER_PROGRAM, input.getFullPathName()});
    EXPECT_EQ(toFull.exitCode, 1);
    EXPECT_TRUE(toFull.output.contains("cannot write standard output: No space left on device"))
        << toFull.output;
}

TEST_F(RenderTest, AFullDiskFailsAndLeavesEarlierFilesAsTheyWere)
{
    // An 8 KiB file system, mounted in a mount namespace of its own that ends with the shell.
    if (runShell({"unshare", "-m", "sh", "-c", "mount -t tmpfs -o size=8k tmpfs /mnt"}).exitCode != 0)
        GTEST_SKIP() << "this machine does not allow a private mount (unshare -m, mount)";

    // Thirty-two bars of 1/32 notes: a MIDI file of about 8 KiB, which cannot fit next to
    // the earlier files.
    const auto input = write("long.mid", chordFile({{0, cMajor}}, 32 * bar));
    // The tmpfs is mounted over this directory only inside the private namespace. Seen from
    // outside, it stays an empty directory.
    const auto disk = path("disk");
    // The results live outside the tmpfs, so they survive when the namespace and its mount end
    // with the shell.
    const auto results = path("results");
    ASSERT_TRUE(disk.createDirectory() && results.createDirectory());
    // The earlier probe's mount ended with its own shell, so the script mounts again (exit 90 if
    // it cannot). The earlier files go onto the small disk first, so the render's new files cannot
    // fit. Exit code and standard error are saved before anything else. The files and a listing
    // are copied out while the mount still exists.
    const char* script = R"(disk="$1"; results="$2"; program="$3"; input="$4"
mount -t tmpfs -o size=8k tmpfs "$disk" || exit 90
printf 'earlier output' > "$disk/out.mid"
printf 'earlier state' > "$disk/settings.state"
"$program" "$input" -o "$disk/out.mid" --save-state "$disk/settings.state" --set speed=1/32 \
    2> "$results/stderr"
echo $? > "$results/exit"
cp "$disk/out.mid" "$disk/settings.state" "$results/"
ls -A "$disk" > "$results/listing"
)";
    // "sh" fills $0, so the four paths arrive as $1 to $4 in the order the script reads them.
    const auto run = runShell({"unshare", "-m", "sh", "-c", script, "sh", disk.getFullPathName(),
                               results.getFullPathName(), NOTEWEFT_RENDER_PROGRAM, input.getFullPathName()});
    // The script ends with ls, so this is the shell's exit code. The program's own code is read
    // from results/exit below.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(disk.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0) << "the mount is gone";

    EXPECT_EQ(results.getChildFile("exit").loadFileAsString().trim(), "1");
    const auto errors = results.getChildFile("stderr").loadFileAsString();
    EXPECT_TRUE(errors.startsWith("noteweft-render: cannot write ") &&
                errors.contains("No space left on device"))
        << errors;
    EXPECT_EQ(results.getChildFile("out.mid").loadFileAsString(), "earlier output");
    EXPECT_EQ(results.getChildFile("settings.state").loadFileAsString(), "earlier state")
        << "a file that fitted is not put in place when another failed";
    // ls -A also lists dot files, so a hidden temporary name left on the disk would show here.
    EXPECT_EQ(results.getChildFile("listing").loadFileAsString(), "out.mid\nsettings.state\n")
        << "no temporary left";
}

// Each case names the same file twice: through the same path, a symbolic link, a hard link or a
// relative path with a detour. Each must be refused with exit 1 before anything is written. The
// input, out.mid and the state must keep their bytes, and the folder must gain no entries.
TEST_F(RenderTest, NoOutputOverwritesTheInputOrAnotherOutput)
{
    const auto inputBytes = chordFile({{0, cMajor}}, bar);
    const auto input = write("chord.mid", inputBytes);
    const juce::MemoryBlock earlier("earlier output", 14);
    const auto output = write("out.mid", earlier);
    // A run with only --save-state writes the default settings, which give the state file the
    // later cases read and compare.
    ASSERT_EQ(runRender({"--save-state", path("settings.state").getFullPathName()}).exitCode, 0);
    const auto state = path("settings.state");
    const auto link = path("link.mid");
    ASSERT_TRUE(input.createSymbolicLink(link, true));
    const auto hardLink = path("hard.state");
    // A hard link is a second name for the same file with no link to follow. Only comparing the
    // files themselves, not their paths, finds the collision in the --state case.
    ASSERT_EQ(::link(state.getFullPathName().toRawUTF8(), hardLink.getFullPathName().toRawUTF8()), 0);
    // The output named from the working folder, with a detour.
    ASSERT_TRUE(path("sub").createDirectory());
    // From the working folder, down into sub and back up: a different spelling of out.mid, not the
    // same string.
    const auto relativeToHere =
        folder.getRelativePathFrom(juce::File::getCurrentWorkingDirectory()) + "/sub/../out.mid";

    const juce::String in = input.getFullPathName();
    const juce::String out = output.getFullPathName();
    struct CollisionCase
    {
        juce::StringArray arguments;
        const char* message;
    };
    // The last case names new.mid, which does not exist. The collision must be found from the
    // names before either file is created.
    const std::vector<CollisionCase> cases{
        {{in, "-o", in}, "the input file and -o name the same file"},
        {{in, "-o", out, "--png", in}, "the input file and --png name the same file"},
        {{link.getFullPathName(), "-o", out, "--png", in}, "the input file and --png name the same file"},
        {{in, "-o", link.getFullPathName()}, "the input file and -o name the same file"},
        {{in, "-o", out, "--png", out}, "-o and --png name the same file"},
        {{in, "-o", out, "--png", relativeToHere}, "-o and --png name the same file"},
        {{in, "-o", out, "--save-state", out}, "-o and --save-state name the same file"},
        {{in, "-o", out, "--state", in}, "the input file and --state name the same file"},
        {{in, "-o", hardLink.getFullPathName(), "--state", state.getFullPathName()},
         "-o and --state name the same file"},
        {{in, "-o", path("new.mid").getFullPathName(), "--png", path("new.mid").getFullPathName()},
         "-o and --png name the same file"},
    };
    juce::MemoryBlock stateBytes;
    ASSERT_TRUE(state.loadFileAsData(stateBytes));
    const int filesBefore = folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments.joinIntoString(" "));
        const auto run = runRender(c.arguments, true);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.startsWith("noteweft-render: ") && run.output.contains(c.message))
            << run.output;
        juce::MemoryBlock afterInput, afterOutput, afterState;
        EXPECT_TRUE(input.loadFileAsData(afterInput) && afterInput == inputBytes);
        EXPECT_TRUE(output.loadFileAsData(afterOutput) && afterOutput == earlier);
        EXPECT_TRUE(state.loadFileAsData(afterState) && afterState == stateBytes);
        EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), filesBefore);
    }

    // A state may be read and saved again in one run.
    render(input, "out.mid",
           {"--state", state.getFullPathName(), "--save-state", state.getFullPathName(), "--key", "9"});
    // Loads the state just saved and lists its parameters, so the output shows whether --key 9
    // reached the file.
    const auto resaved = runRender({"--state", state.getFullPathName(), "--list-parameters", "--save-state",
                                    path("copy.state").getFullPathName()});
    EXPECT_EQ(resaved.exitCode, 0);
    EXPECT_TRUE(resaved.output.contains("key 9 (0x9)")) << resaved.output;
}

// A FIFO as the input, the state or the preset hung the program; /dev/zero grew its memory
// until it aborted; a state or preset nested some thousands of levels deep crashed it.
TEST_F(RenderTest, AnInputThatIsNotARegularFileOrIsNestedTooDeeplyIsRefusedAtOnce)
{
    // Each case must end within the ten-second limit with exit 1 and a one-line message. No
    // out.mid may be created.
    const auto input = write("chord.mid", chordFile({{0, cMajor}}, bar));
    const auto fifo = path("fifo");
    // Opening a FIFO for reading blocks until a writer appears. Only a refusal before reading lets
    // the run end within the limit.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto zeroLink = path("zero.mid");
    // The refusal must look through the link: its path names a .mid file, but its target is a
    // device.
    ASSERT_TRUE(juce::File("/dev/zero").createSymbolicLink(zeroLink, true));
    const auto deep = nestedDocument(30000);
    const auto deepPreset = write("deep.noteweft", juce::MemoryBlock(deep.data(), deep.size()));
    // The same deep text, wrapped in the envelope of a saved state, reaches the state reader
    // rather than the preset reader.
    const auto deepState = write("deep.state", stateBlock(juce::String(deep)));
    const auto output = path("out.mid").getFullPathName();

    const std::pair<juce::StringArray, juce::String> cases[] = {
        {{fifo.getFullPathName(), "-o", output},
         "cannot read " + fifo.getFullPathName() + ": it is not a regular file"},
        {{"/dev/zero", "-o", output}, "cannot read /dev/zero: it is not a regular file"},
        {{zeroLink.getFullPathName(), "-o", output}, "it is not a regular file"},
        {{input.getFullPathName(), "-o", output, "--state", fifo.getFullPathName()},
         "cannot read the state file " + fifo.getFullPathName() + ": it is not a regular file"},
        {{input.getFullPathName(), "-o", output, "--preset", fifo.getFullPathName()},
         "fifo: it cannot be read (it is not a regular file)"},
        {{input.getFullPathName(), "-o", output, "--preset", "/dev/urandom"},
         "urandom: it cannot be read (it is not a regular file)"},
        {{input.getFullPathName(), "-o", output, "--preset", deepPreset.getFullPathName()},
         "deep.noteweft: it is nested more than 32 levels"},
        {{input.getFullPathName(), "-o", output, "--state", deepState.getFullPathName()},
         "the document is nested more than 32 levels"},
    };
    for (const auto& [arguments, message] : cases)
    {
        SCOPED_TRACE(arguments.joinIntoString(" "));
        const auto run = runRenderThatMustFailAtOnce(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.output.contains(message)) << run.output;
        // After trimming the closing newline, none may remain: the error is exactly one line.
        EXPECT_EQ(run.output.trimEnd().indexOfChar('\n'), -1) << "one line: " << run.output;
        EXPECT_FALSE(path("out.mid").exists());
    }
}
} // namespace noteweft
