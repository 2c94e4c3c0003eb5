// Two small LV2 plug-ins that the Ardour cases put around Noteweft on a MIDI track:
//
//  - "chord" presses a chord (C4, or C4 E4 G4) once its "hold" control is on, and holds it until
//    that goes off: at a given frame of the timeline while the transport rolls, or at once when
//    no frame is given;
//  - "logger" writes every time:Position it receives (all keys, as URIs) and every note that
//    reaches it, with the sample it arrived at, to the file named by $NOTEWEFT_ARDOUR_LOG.
//
// Both keep the host's timeline position from the time:Position messages, as a plug-in must.
// Each logged note carries the sample count of the logger's own clock (samples processed since
// the session started) and the timeline frame; a press of the chord is logged on the same clock
// by the logger of the same track, which runs after it in the same cycle.
//
// This is a test tool: the logger writes its file from the audio thread.

#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace
{
constexpr const char* chordUri = "urn:quillmark:noteweft-test:chord";
constexpr const char* loggerUri = "urn:quillmark:noteweft-test:logger";

constexpr int maximumTracks = 16;

/** Presses and releases made in the current cycle, per track: the chord source sets them, the
    logger of the same track (later in the same cycle, on the same thread) logs and clears them. */
std::array<int, maximumTracks> noOffsets()
{
    std::array<int, maximumTracks> offsets{};
    offsets.fill(-1);
    return offsets;
}
std::array<int, maximumTracks> pressOffsetOfTrack = noOffsets();
std::array<int, maximumTracks> releaseOffsetOfTrack = noOffsets();

int trackIndex(const float* port)
{
    const int track = port != nullptr ? int(*port) : 0;
    return track >= 0 && track < maximumTracks ? track : 0;
}

const LV2_URID_Map* findMap(const LV2_Feature* const* features)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__map) == 0)
            return static_cast<const LV2_URID_Map*>(features[i]->data);
    return nullptr;
}

const LV2_URID_Unmap* findUnmap(const LV2_Feature* const* features)
{
    for (int i = 0; features != nullptr && features[i] != nullptr; ++i)
        if (std::strcmp(features[i]->URI, LV2_URID__unmap) == 0)
            return static_cast<const LV2_URID_Unmap*>(features[i]->data);
    return nullptr;
}

struct Urids
{
    explicit Urids(const LV2_URID_Map& map)
        : object(map.map(map.handle, LV2_ATOM__Object)), blank(map.map(map.handle, LV2_ATOM__Blank)),
          position(map.map(map.handle, LV2_TIME__Position)), frame(map.map(map.handle, LV2_TIME__frame)),
          speed(map.map(map.handle, LV2_TIME__speed)), midiEvent(map.map(map.handle, LV2_MIDI__MidiEvent)),
          atomInt(map.map(map.handle, LV2_ATOM__Int)), atomLong(map.map(map.handle, LV2_ATOM__Long)),
          atomFloat(map.map(map.handle, LV2_ATOM__Float)), atomDouble(map.map(map.handle, LV2_ATOM__Double)),
          atomBool(map.map(map.handle, LV2_ATOM__Bool))
    {
    }

    LV2_URID object, blank, position, frame, speed, midiEvent, atomInt, atomLong, atomFloat, atomDouble,
        atomBool;
};

/** A number atom as a double; false when the atom holds no number. */
bool numberOf(const Urids& urids, const LV2_Atom* atom, double& value)
{
    if (atom == nullptr)
        return false;
    if (atom->type == urids.atomInt)
        value = reinterpret_cast<const LV2_Atom_Int*>(atom)->body;
    else if (atom->type == urids.atomLong)
        value = double(reinterpret_cast<const LV2_Atom_Long*>(atom)->body);
    else if (atom->type == urids.atomFloat)
        value = reinterpret_cast<const LV2_Atom_Float*>(atom)->body;
    else if (atom->type == urids.atomDouble)
        value = reinterpret_cast<const LV2_Atom_Double*>(atom)->body;
    else if (atom->type == urids.atomBool)
        value = reinterpret_cast<const LV2_Atom_Bool*>(atom)->body;
    else
        return false;
    return true;
}

/** The host's timeline as the time:Position messages describe it: the frame and the speed
    at the last message, and the sample of the plug-in's clock it arrived at. */
struct Timeline
{
    double frame = 0.0;
    double speed = 0.0;
    std::int64_t sampleOfMessage = 0;
    bool known = false;

    double frameAt(std::int64_t sample) const { return frame + speed * double(sample - sampleOfMessage); }

    /** Reads a time:Position object; returns whether it was one. */
    bool read(const Urids& urids, const LV2_Atom_Event& event, std::int64_t sample)
    {
        if (event.body.type != urids.object && event.body.type != urids.blank)
            return false;
        const auto* object = reinterpret_cast<const LV2_Atom_Object*>(&event.body);
        if (object->body.otype != urids.position)
            return false;
        const double frameBefore = frameAt(sample);
        const LV2_Atom* frameAtom = nullptr;
        const LV2_Atom* speedAtom = nullptr;
        lv2_atom_object_get(object, urids.frame, &frameAtom, urids.speed, &speedAtom, 0);
        if (!numberOf(urids, frameAtom, frame))
            frame = frameBefore;
        numberOf(urids, speedAtom, speed);
        sampleOfMessage = sample;
        known = true;
        return true;
    }
};

//==============================================================================
struct Chord
{
    enum Port
    {
        inputPort = 0,
        outputPort,
        pressAtPortIndex,
        noteCountPortIndex,
        trackPortIndex,
        holdPortIndex
    };

    explicit Chord(const LV2_URID_Map& mapToUse) : map(mapToUse), urids(map)
    {
        lv2_atom_forge_init(&forge, &map);
    }

    LV2_URID_Map map;
    const Urids urids;
    LV2_Atom_Forge forge{};
    const LV2_Atom_Sequence* in = nullptr;
    LV2_Atom_Sequence* out = nullptr;
    const float* pressAtPort = nullptr;
    const float* noteCountPort = nullptr;
    const float* trackPort = nullptr;
    const float* holdPort = nullptr;

    Timeline timeline;
    std::int64_t samples = 0;
    bool pressed = false;
    bool released = false;
    int notesDown = 0;
    static constexpr std::uint8_t chordNotes[3] = {60, 64, 67};

    void writeMidi(int offset, std::uint8_t status, std::uint8_t note, std::uint8_t velocity)
    {
        const std::uint8_t message[3] = {status, note, velocity};
        lv2_atom_forge_frame_time(&forge, offset);
        lv2_atom_forge_atom(&forge, sizeof message, urids.midiEvent);
        lv2_atom_forge_write(&forge, message, sizeof message);
    }

    /** The offset in this cycle at which the chord is pressed, or -1. */
    int pressOffset(std::uint32_t numSamples) const
    {
        if (pressed)
            return -1;
        const double at = pressAtPort != nullptr ? double(*pressAtPort) : -1.0;
        if (at < 0.0)
            return 0;
        if (!timeline.known || timeline.speed <= 0.0)
            return -1;
        const double offset = std::ceil((at - timeline.frameAt(samples)) / timeline.speed);
        return offset >= 0.0 && offset < double(numSamples) ? int(offset) : -1;
    }

    void run(std::uint32_t numSamples)
    {
        // The position messages of this cycle take effect at their samples; the press is
        // decided from the first of them (a locate or the start of playback comes first).
        if (in != nullptr)
            LV2_ATOM_SEQUENCE_FOREACH(in, event)
            {
                if (event->time.frames == 0)
                    timeline.read(urids, *event, samples);
            }

        const std::uint32_t capacity = out->atom.size;
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<std::uint8_t*>(out), capacity);
        LV2_Atom_Forge_Frame frame;
        lv2_atom_forge_sequence_head(&forge, &frame, 0);

        const bool hold = holdPort != nullptr && *holdPort >= 0.5f;
        const int offset = hold ? pressOffset(numSamples) : -1;
        if (offset >= 0)
        {
            pressed = true;
            pressOffsetOfTrack[std::size_t(trackIndex(trackPort))] = offset;
            notesDown = noteCountPort != nullptr && *noteCountPort < 2.0f ? 1 : 3;
            for (int i = 0; i < notesDown; ++i)
                writeMidi(offset, 0x90, chordNotes[i], 100);
        }
        else if (!hold && pressed && !released)
        {
            released = true;
            releaseOffsetOfTrack[std::size_t(trackIndex(trackPort))] = 0;
            for (int i = 0; i < notesDown; ++i)
                writeMidi(0, 0x80, chordNotes[i], 0);
        }
        lv2_atom_forge_pop(&forge, &frame);

        // Later messages of the cycle (tempo points) keep the timeline right for the next one.
        if (in != nullptr)
            LV2_ATOM_SEQUENCE_FOREACH(in, event)
            {
                if (event->time.frames != 0)
                    timeline.read(urids, *event, samples + event->time.frames);
            }
        samples += numSamples;
    }
};

//==============================================================================
struct Logger
{
    enum Port
    {
        inputPort = 0,
        trackPortIndex
    };

    Logger(const LV2_URID_Map& mapToUse, const LV2_URID_Unmap* unmapToUse)
        : map(mapToUse), unmap(unmapToUse), urids(map)
    {
        if (const char* path = std::getenv("NOTEWEFT_ARDOUR_LOG"))
            file = std::fopen(path, "a");
    }
    ~Logger()
    {
        if (file != nullptr)
            std::fclose(file);
    }

    const LV2_URID_Map map;
    const LV2_URID_Unmap* unmap;
    const Urids urids;
    std::FILE* file = nullptr;
    const LV2_Atom_Sequence* in = nullptr;
    const float* trackPort = nullptr;

    Timeline timeline;
    std::int64_t samples = 0;

    const char* nameOf(LV2_URID urid) const
    {
        const char* name = unmap != nullptr ? unmap->unmap(unmap->handle, urid) : nullptr;
        if (name == nullptr)
            return "?";
        // The keys of the LV2 time vocabulary by their short names.
        const std::size_t prefixLength = std::strlen(LV2_TIME_PREFIX);
        return std::strncmp(name, LV2_TIME_PREFIX, prefixLength) == 0 ? name + prefixLength : name;
    }

    void logPosition(const LV2_Atom_Object& object, std::int64_t sample, std::uint32_t offset)
    {
        std::fprintf(file, "%d pos %lld %u", trackIndex(trackPort), static_cast<long long>(sample), offset);
        LV2_ATOM_OBJECT_FOREACH(&object, property)
        {
            double value = 0.0;
            if (numberOf(urids, &property->value, value))
                std::fprintf(file, " %s=%.17g", nameOf(property->key), value);
            else
                std::fprintf(file, " %s=(%s)", nameOf(property->key), nameOf(property->value.type));
        }
        std::fputc('\n', file);
    }

    void run(std::uint32_t numSamples)
    {
        if (file == nullptr)
        {
            samples += numSamples;
            return;
        }
        const int track = trackIndex(trackPort);
        if (const int offset = std::exchange(pressOffsetOfTrack[std::size_t(track)], -1); offset >= 0)
            std::fprintf(file, "%d press %lld %.1f\n", track, static_cast<long long>(samples + offset),
                         timeline.frameAt(samples + offset));
        if (const int offset = std::exchange(releaseOffsetOfTrack[std::size_t(track)], -1); offset >= 0)
            std::fprintf(file, "%d release %lld\n", track, static_cast<long long>(samples + offset));

        if (in != nullptr)
            LV2_ATOM_SEQUENCE_FOREACH(in, event)
            {
                const std::int64_t sample = samples + event->time.frames;
                if (timeline.read(urids, *event, sample))
                {
                    logPosition(*reinterpret_cast<const LV2_Atom_Object*>(&event->body), sample,
                                std::uint32_t(event->time.frames));
                    continue;
                }
                if (event->body.type != urids.midiEvent || event->body.size < 3)
                    continue;
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
                const int status = bytes[0] & 0xf0;
                const bool on = status == 0x90 && bytes[2] != 0;
                const bool off = status == 0x80 || (status == 0x90 && bytes[2] == 0);
                if (on || off)
                    std::fprintf(file, "%d %s %lld %.1f %d %d %d\n", track, on ? "on" : "off",
                                 static_cast<long long>(sample), timeline.frameAt(sample), bytes[1], bytes[2],
                                 timeline.speed != 0.0 ? 1 : 0);
            }
        std::fflush(file);
        samples += numSamples;
    }
};

//==============================================================================
LV2_Handle instantiateChord(const LV2_Descriptor*, double, const char*, const LV2_Feature* const* features)
{
    const auto* map = findMap(features);
    return map != nullptr ? new Chord(*map) : nullptr;
}

void connectChord(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto& chord = *static_cast<Chord*>(handle);
    switch (port)
    {
    case Chord::inputPort:
        chord.in = static_cast<const LV2_Atom_Sequence*>(data);
        break;
    case Chord::outputPort:
        chord.out = static_cast<LV2_Atom_Sequence*>(data);
        break;
    case Chord::pressAtPortIndex:
        chord.pressAtPort = static_cast<const float*>(data);
        break;
    case Chord::noteCountPortIndex:
        chord.noteCountPort = static_cast<const float*>(data);
        break;
    case Chord::trackPortIndex:
        chord.trackPort = static_cast<const float*>(data);
        break;
    case Chord::holdPortIndex:
        chord.holdPort = static_cast<const float*>(data);
        break;
    default:
        break;
    }
}

void runChord(LV2_Handle handle, std::uint32_t numSamples)
{
    static_cast<Chord*>(handle)->run(numSamples);
}
void cleanupChord(LV2_Handle handle)
{
    delete static_cast<Chord*>(handle);
}

LV2_Handle instantiateLogger(const LV2_Descriptor*, double, const char*, const LV2_Feature* const* features)
{
    const auto* map = findMap(features);
    return map != nullptr ? new Logger(*map, findUnmap(features)) : nullptr;
}

void connectLogger(LV2_Handle handle, std::uint32_t port, void* data)
{
    auto& logger = *static_cast<Logger*>(handle);
    if (port == Logger::inputPort)
        logger.in = static_cast<const LV2_Atom_Sequence*>(data);
    else if (port == Logger::trackPortIndex)
        logger.trackPort = static_cast<const float*>(data);
}

void runLogger(LV2_Handle handle, std::uint32_t numSamples)
{
    static_cast<Logger*>(handle)->run(numSamples);
}
void cleanupLogger(LV2_Handle handle)
{
    delete static_cast<Logger*>(handle);
}

const void* noExtensionData(const char*)
{
    return nullptr;
}

const LV2_Descriptor chordDescriptor{chordUri, instantiateChord, connectChord, nullptr,
                                     runChord, nullptr,          cleanupChord, noExtensionData};
const LV2_Descriptor loggerDescriptor{loggerUri, instantiateLogger, connectLogger, nullptr,
                                      runLogger, nullptr,           cleanupLogger, noExtensionData};
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    switch (index)
    {
    case 0:
        return &chordDescriptor;
    case 1:
        return &loggerDescriptor;
    default:
        return nullptr;
    }
}
