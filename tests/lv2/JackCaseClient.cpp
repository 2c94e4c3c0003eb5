// The JACK side of the jalv cases: two JACK clients around the plug-in that jalv runs,
//
//   nw-keys   -> <jalv>:MIDI in     presses and releases a chord at given frames, and, unless
//                                   told not to, is the timebase master: it gives every cycle
//                                   the tempo, the metre and bar/beat/tick (with tick_double)
//                                   of a tempo map;
//   <jalv>:MIDI out -> nw-record    writes every MIDI message that arrives.
//
// The chord goes in while the transport rolls at transport frames, or, when the case keeps the
// transport stopped, at frames counted from the start of the case. The log has one line per
// event: "<kind> <frame time> <transport frame> <rolling 0/1> <pitch> <velocity>", kind being
// press, release, on or off. Frame times are JACK's frame clock, which both clients share.
//
// Usage: jack-case-client --target CLIENT --log FILE --tempos "QUARTER:QPM;..." --metre N/D
//                         --bbt 0|1 --roll 0|1 --notes 60,64,67 --press F --release F --end F

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Ticks per beat that timebase reports; tick and tick_double are the fraction of the beat times
// this, so half a beat is 960.
constexpr double ticksPerBeat = 1920.0;
constexpr double caseRate = 48000.0; // the rate the cases' frames count

// One point of the tempo map: from quarter note `quarter` on, the tempo is quarterNotesPerMinute
// until the next point. parseArguments requires the first point at quarter 0 and derives each
// later point's frame.
struct TempoPoint
{
    double quarter = 0.0;
    double quarterNotesPerMinute = 120.0;
    double frame = 0.0; // where the point lies, filled in from the ones before it
};

// The command-line settings of one case. press, release and end are frames at caseRate, counted on
// the transport when roll is set and from the first started cycle otherwise; parseArguments
// enforces press < release < end.
struct Case
{
    std::string target = "noteweft";
    std::string logPath;
    // Without --tempos, the map is one point: 120 quarter notes per minute from the start.
    std::vector<TempoPoint> tempos{TempoPoint{}};
    int numerator = 4;
    int denominator = 4;
    bool timebaseMaster = true;
    bool roll = true;
    std::vector<int> notes{60, 64, 67};
    std::int64_t press = 0;
    std::int64_t release = 0;
    std::int64_t end = 0;
};

/** One logged event, written on a process thread and read after the run. */
struct Event
{
    char kind = 'o'; // p(ress), r(elease), o(n), f(off)
    std::uint32_t frameTime = 0;
    std::int64_t transportFrame = 0;
    bool rolling = false;
    int pitch = 0;
    int velocity = 0;
};

/** A fixed store for one writer thread: nothing is allocated while JACK runs. */
class EventLog
{
public:
    // Only one thread may call add. The size is read relaxed because no other thread stores it,
    // and the release store publishes the event before the new count, so a reader that sees the
    // count through count() also sees the event. Once the 8192 slots are full, further events are
    // dropped silently.
    void add(const Event& event) noexcept
    {
        const auto count = size.load(std::memory_order_relaxed);
        if (count == events.size())
            return;
        events[count] = event;
        size.store(count + 1, std::memory_order_release);
    }

    std::size_t count() const noexcept { return size.load(std::memory_order_acquire); }
    const Event& operator[](std::size_t index) const noexcept { return events[index]; }

private:
    std::array<Event, 8192> events{};
    std::atomic<std::size_t> size{0};
};

// State shared by main and the two process callbacks. main sets started and waits on done;
// processKeys alone touches firstCycle, startFrameTime, pressed and released. Each log has its own
// writer thread, keysLog the keys client's and recordLog the recorder's, as EventLog allows only
// one.
struct Run
{
    Case settings;
    double sampleRate = 48000.0;
    jack_client_t* keys = nullptr;
    jack_client_t* recorder = nullptr;
    jack_port_t* keysOut = nullptr;
    jack_port_t* recordIn = nullptr;
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    bool firstCycle = true;
    std::uint32_t startFrameTime = 0;
    bool pressed = false;
    bool released = false;
    EventLog keysLog;
    EventLog recordLog;
};

// Returns the last point in list order whose frame is at or before the given frame, falling back
// to the first. Frames rise along the list when quarters do, so this is the segment that holds the
// frame.
const TempoPoint& segmentAtFrame(const Case& settings, double frame)
{
    const TempoPoint* segment = &settings.tempos.front();
    for (const auto& point : settings.tempos)
        if (point.frame <= frame)
            segment = &point;
    return *segment;
}

double quarterAt(const Case& settings, double frame)
{
    const auto& segment = segmentAtFrame(settings, frame);
    // Quarters advance at qpm/60 per second, and caseRate turns frames into seconds; main refuses
    // any other server rate. For example, 48000 frames into a 120 qpm segment that starts at
    // quarter 0 gives 2 quarters.
    return segment.quarter + (frame - segment.frame) * segment.quarterNotesPerMinute / 60.0 / caseRate;
}

// The timebase callback maps the transport frame to bar/beat/tick through the tempo map. For
// example, 6/8 at quarter 3.25 gives 6.5 eighth-note beats, which is bar index 1 and 0.5 into its
// first beat: bar 2, beat 1, tick 960, bar_start_tick 11520.
void timebase(jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void* argument)
{
    const auto& run = *static_cast<Run*>(argument);
    const auto& settings = run.settings;
    const double frame = double(position->frame);
    // Beats count in units of the denominator: a denominator of 8 gives two beats per quarter
    // note, and 2 gives half a beat.
    const double beatsPerQuarter = settings.denominator / 4.0;
    const double beats = quarterAt(settings, frame) * beatsPerQuarter;
    const double barIndex = std::floor(beats / settings.numerator);
    const double beatInBar = beats - barIndex * settings.numerator;
    const double wholeBeat = std::floor(beatInBar);
    const double tick = (beatInBar - wholeBeat) * ticksPerBeat;

    // JACK's bar and beat are 1-based, hence the +1 on the zero-based indices.
    position->bar = std::int32_t(barIndex) + 1;
    position->beat = std::int32_t(wholeBeat) + 1;
    position->tick = std::int32_t(std::floor(tick));
    position->tick_double = tick;
    position->bar_start_tick = barIndex * settings.numerator * ticksPerBeat;
    position->beats_per_bar = float(settings.numerator);
    position->beat_type = float(settings.denominator);
    position->ticks_per_beat = ticksPerBeat;
    // The tempo is reported in metre beats, so 120 qpm in 6/8 reports 240.
    position->beats_per_minute = segmentAtFrame(settings, frame).quarterNotesPerMinute * beatsPerQuarter;
    // Valid bits already set are kept; only the BBT and tick_double flags are added.
    position->valid = jack_position_bits_t(position->valid | JackPositionBBT | JackTickDouble);
}

// Writes the whole chord at one buffer offset, as note-ons with velocity 100 or as note-offs with
// status 0x80 and velocity 0, on channel 1. Each note is logged with its frame time and, only
// while rolling, its transport frame; otherwise the transport frame is 0.
void writeChord(Run& run, void* buffer, jack_nframes_t offset, bool on, std::uint32_t frameTime,
                const jack_position_t& position, bool rolling)
{
    for (const int pitch : run.settings.notes)
    {
        const unsigned char message[3]{static_cast<unsigned char>(on ? 0x90 : 0x80),
                                       static_cast<unsigned char>(pitch),
                                       static_cast<unsigned char>(on ? 100 : 0)};
        jack_midi_event_write(buffer, offset, message, sizeof(message));
        run.keysLog.add(Event{on ? 'p' : 'r', frameTime + offset,
                              rolling ? std::int64_t(position.frame) + offset : 0, rolling, pitch,
                              on ? 100 : 0});
    }
}

int processKeys(jack_nframes_t frames, void* argument)
{
    auto& run = *static_cast<Run*>(argument);
    auto* buffer = jack_port_get_buffer(run.keysOut, frames);
    // The buffer is cleared every cycle, even before the case starts and after it ends, so the
    // port never resends old events.
    jack_midi_clear_buffer(buffer);
    if (!run.started.load(std::memory_order_acquire) || run.done.load(std::memory_order_relaxed))
        return 0;

    const auto frameTime = jack_last_frame_time(run.keys);
    // The first started cycle anchors the stopped-transport clock and sends the transport to frame
    // 0. With roll set, it also asks the transport to start.
    if (run.firstCycle)
    {
        run.firstCycle = false;
        run.startFrameTime = frameTime;
        // Each case starts from the song's start; a stopped one stays there.
        jack_transport_locate(run.keys, 0);
        if (run.settings.roll)
            jack_transport_start(run.keys);
    }

    jack_position_t position{};
    const bool rolling = jack_transport_query(run.keys, &position) == JackTransportRolling;
    // The case's clock: the transport frame while it rolls, else frames since the start.
    std::int64_t now = std::int64_t(frameTime - run.startFrameTime);
    if (run.settings.roll)
    {
        // Until JACK reports the transport rolling, which can take cycles after the start request,
        // nothing is pressed and the end is not checked.
        if (!rolling)
            return 0;
        now = std::int64_t(position.frame);
    }

    // A frame is due in this cycle when it falls in [now, now + frames). For example, with now
    // 1000, frames 256 and press 1100, the chord goes out at offset 100.
    const auto within = [&](std::int64_t at) { return at >= now && at < now + std::int64_t(frames); };
    // A press whose frame has already passed still goes out, at offset 0 of this cycle.
    if (!run.pressed && (within(run.settings.press) || now > run.settings.press))
    {
        run.pressed = true;
        writeChord(run, buffer, jack_nframes_t(std::max<std::int64_t>(0, run.settings.press - now)), true,
                   frameTime, position, rolling);
    }
    // The release is checked after the press, so both can go out in one cycle, the release at the
    // same or a later offset since release > press.
    if (run.pressed && !run.released && (within(run.settings.release) || now > run.settings.release))
    {
        run.released = true;
        writeChord(run, buffer, jack_nframes_t(std::max<std::int64_t>(0, run.settings.release - now)), false,
                   frameTime, position, rolling);
    }
    // The end is compared with the cycle's first frame. Once done is set, later cycles only clear
    // the buffer.
    if (now >= run.settings.end)
    {
        if (run.settings.roll)
            jack_transport_stop(run.keys);
        run.done.store(true, std::memory_order_release);
    }
    return 0;
}

// Logs the note messages that the plug-in sends, each with the frame time of its offset and, while
// rolling, its transport frame.
int processRecorder(jack_nframes_t frames, void* argument)
{
    auto& run = *static_cast<Run*>(argument);
    auto* buffer = jack_port_get_buffer(run.recordIn, frames);
    const auto frameTime = jack_last_frame_time(run.recorder);
    jack_position_t position{};
    const bool rolling = jack_transport_query(run.recorder, &position) == JackTransportRolling;
    const auto count = jack_midi_get_event_count(buffer);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event;
        // Events that cannot be read, or are shorter than three bytes, are skipped, so buffer[1]
        // and buffer[2] below are always present.
        if (jack_midi_event_get(&event, buffer, i) != 0 || event.size < 3)
            continue;
        const int status = event.buffer[0] & 0xf0;
        // The channel bits are masked off. A 0x90 with velocity 0 counts as off, like 0x80, and
        // every other status is dropped.
        const bool on = status == 0x90 && event.buffer[2] > 0;
        if (!on && status != 0x80 && status != 0x90)
            continue;
        run.recordLog.add(Event{on ? 'o' : 'f', frameTime + event.time,
                                rolling ? std::int64_t(position.frame) + event.time : 0, rolling,
                                event.buffer[1], event.buffer[2]});
    }
    return 0;
}

// Splits on a separator and drops empty parts: "60,,64" gives 60 and 64, and an empty text gives
// no parts. Appending the separator flushes the last part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char c : text + separator)
    {
        if (c != separator)
        {
            part += c;
            continue;
        }
        if (!part.empty())
            parts.push_back(part);
        part.clear();
    }
    return parts;
}

// Reads the arguments as name/value pairs. A lone trailing argument is ignored, an unknown name
// fails, and settings that are not given keep Case's defaults.
bool parseArguments(int count, char** arguments, Case& settings)
{
    for (int i = 1; i + 1 < count; i += 2)
    {
        const std::string name = arguments[i];
        const std::string value = arguments[i + 1];
        if (name == "--target")
            settings.target = value;
        else if (name == "--log")
            settings.logPath = value;
        else if (name == "--tempos")
        {
            // --tempos replaces the default map; an empty value leaves the map empty, which the
            // check below rejects.
            settings.tempos.clear();
            for (const auto& point : split(value, ';'))
            {
                const auto fields = split(point, ':');
                if (fields.size() != 2)
                    return false;
                settings.tempos.push_back({std::stod(fields[0]), std::stod(fields[1])});
            }
        }
        else if (name == "--metre")
        {
            const auto fields = split(value, '/');
            if (fields.size() != 2)
                return false;
            settings.numerator = std::stoi(fields[0]);
            settings.denominator = std::stoi(fields[1]);
        }
        else if (name == "--bbt")
            settings.timebaseMaster = value == "1";
        else if (name == "--roll")
            settings.roll = value == "1";
        else if (name == "--notes")
        {
            settings.notes.clear();
            for (const auto& note : split(value, ','))
                settings.notes.push_back(std::stoi(note));
        }
        else if (name == "--press")
            settings.press = std::stoll(value);
        else if (name == "--release")
            settings.release = std::stoll(value);
        else if (name == "--end")
            settings.end = std::stoll(value);
        else
            return false;
    }
    // The first tempo point must sit at quarter 0, because its frame stays 0 and every later frame
    // is built from it.
    if (settings.logPath.empty() || settings.tempos.empty() || settings.tempos.front().quarter != 0.0 ||
        settings.numerator <= 0 || settings.denominator <= 0 || settings.notes.empty() ||
        settings.release <= settings.press || settings.end <= settings.release)
        return false;
    for (std::size_t i = 1; i < settings.tempos.size(); ++i)
    {
        const auto& before = settings.tempos[i - 1];
        // Each frame is the previous point's frame plus the quarters between the two at the
        // previous tempo. For example, "0:120;8:90" puts the second point at 8 × 60 × 48000 / 120
        // = 192000.
        settings.tempos[i].frame = before.frame + (settings.tempos[i].quarter - before.quarter) * 60.0 *
                                                      caseRate / before.quarterNotesPerMinute;
    }
    return true;
}

jack_client_t* openClient(const char* name)
{
    jack_status_t status{};
    // JackNoStartServer makes the open fail when no server is running, instead of starting one;
    // the status bits are printed to show why.
    auto* client = jack_client_open(name, JackNoStartServer, &status);
    if (client == nullptr)
        std::fprintf(stderr, "jack-case-client: cannot open the JACK client %s (status 0x%x)\n", name,
                     unsigned(status));
    return client;
}

/** The first MIDI port of the target client that flows in the given direction, waiting for the
    client to appear. */
std::string findTargetPort(jack_client_t* client, const std::string& target, unsigned long flags)
{
    // jack_get_ports matches names as a regular expression; the anchor and the colon restrict the
    // matches to ports of the target client.
    const auto pattern = "^" + target + ":";
    // Up to 200 tries, 50 ms apart, give jalv about ten seconds to register its ports; an empty
    // name means none appeared.
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        if (const char** ports = jack_get_ports(client, pattern.c_str(), JACK_DEFAULT_MIDI_TYPE, flags))
        {
            std::string name = ports[0];
            jack_free(ports);
            return name;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

// Writes every key event, then every recorded one, each group in the order it was logged, so the
// lines are not sorted by frame time across the two. If the file cannot be opened, nothing is
// written.
void writeLog(const Run& run)
{
    auto* file = std::fopen(run.settings.logPath.c_str(), "w");
    if (file == nullptr)
        return;
    for (const auto* log : {&run.keysLog, &run.recordLog})
        for (std::size_t i = 0; i < log->count(); ++i)
        {
            const auto& event = (*log)[i];
            const char* kind = event.kind == 'p'   ? "press"
                               : event.kind == 'r' ? "release"
                               : event.kind == 'o' ? "on"
                                                   : "off";
            std::fprintf(file, "%s %u %lld %d %d %d\n", kind, event.frameTime,
                         (long long)event.transportFrame, event.rolling ? 1 : 0, event.pitch, event.velocity);
        }
    std::fclose(file);
}
} // namespace

int main(int count, char** arguments)
{
    // Static storage keeps Run and its two 8192-event logs off the stack, and alive while JACK
    // calls back into it.
    static Run run;
    if (!parseArguments(count, arguments, run.settings))
    {
        std::fprintf(stderr,
                     "usage: jack-case-client --target CLIENT --log FILE --tempos \"Q:QPM;...\" "
                     "--metre N/D --bbt 0|1 --roll 0|1 --notes 60,64,67 --press F --release F --end F\n");
        return 2;
    }

    run.keys = openClient("nw-keys");
    run.recorder = openClient("nw-record");
    if (run.keys == nullptr || run.recorder == nullptr)
        return 1;
    run.sampleRate = jack_get_sample_rate(run.keys);
    // Case frames and the tempo map count 48000 per second, so any other server rate would shift
    // every frame.
    if (run.sampleRate != caseRate)
    {
        std::fprintf(stderr, "jack-case-client: the server runs at %.0f Hz, the cases at 48000\n",
                     run.sampleRate);
        return 1;
    }

    run.keysOut = jack_port_register(run.keys, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    run.recordIn = jack_port_register(run.recorder, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (run.keysOut == nullptr || run.recordIn == nullptr)
        return 1;
    jack_set_process_callback(run.keys, processKeys, &run);
    jack_set_process_callback(run.recorder, processRecorder, &run);
    // With conditional set to 0, the keys client takes the timebase even if another master holds
    // it.
    if (run.settings.timebaseMaster && jack_set_timebase_callback(run.keys, 0, timebase, &run) != 0)
    {
        std::fprintf(stderr, "jack-case-client: cannot become the timebase master\n");
        return 1;
    }
    if (jack_activate(run.keys) != 0 || jack_activate(run.recorder) != 0)
        return 1;

    // The keys client is the plug-in's input and the recorder takes its output; both lookups go
    // through the keys client.
    const auto pluginIn = findTargetPort(run.keys, run.settings.target, JackPortIsInput);
    const auto pluginOut = findTargetPort(run.keys, run.settings.target, JackPortIsOutput);
    if (pluginIn.empty() || pluginOut.empty())
    {
        std::fprintf(stderr, "jack-case-client: %s has no MIDI ports\n", run.settings.target.c_str());
        return 1;
    }
    if (jack_connect(run.keys, jack_port_name(run.keysOut), pluginIn.c_str()) != 0 ||
        jack_connect(run.recorder, pluginOut.c_str(), jack_port_name(run.recordIn)) != 0)
    {
        std::fprintf(stderr, "jack-case-client: cannot connect to %s\n", run.settings.target.c_str());
        return 1;
    }

    // Let the plug-in see the transport (stopped, with the tempo) before the case begins.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Until this store, both callbacks run but processKeys sends empty buffers; the recorder logs
    // from activation on.
    run.started.store(true, std::memory_order_release);
    // A busy machine makes the server's cycles late, never shorter: allow it five times the audio.
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(5000 + std::int64_t(run.settings.end * 5000 / caseRate));
    // The wait ends when processKeys sets done or the limit passes. For example, an end of 96000
    // frames, two seconds, allows 5000 + 10000 ms.
    while (!run.done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The notes that end after the last cycle of the case.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool finished = run.done.load(std::memory_order_acquire);

    // Deactivating first stops both process threads, so the logs no longer change while writeLog
    // reads them.
    jack_deactivate(run.keys);
    jack_deactivate(run.recorder);
    writeLog(run);
    jack_client_close(run.keys);
    jack_client_close(run.recorder);
    // A case that timed out still writes its log, but exits with 1.
    if (!finished)
    {
        std::fprintf(stderr, "jack-case-client: the case did not reach its end in time\n");
        return 1;
    }
    return 0;
}
