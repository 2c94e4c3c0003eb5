#pragma once

#include "algorithms/AlgorithmType.h"
#include "algorithms/NoteOrderOptions.h"
#include "engine/NoteValues.h"
#include "engine/StepPattern.h"

#include <cstdint>

namespace noteweft
{

/** Everything the engine reads of the user's settings, as plain numbers. The processor fills
    it from the atomic parameters and settings once per block and hands it to the engine, so
    the audio thread reads nothing the message thread writes while a block is made. The
    defaults are those of a new plug-in instance. The note orders' options (`random`,
    `linear`, `spiral`) come from the base, which is what the current note order is given. */
struct EngineSettings : NoteOrderOptions
{
    int speedIndex = 8; // into noteValues: "1/8"
    SpeedType speedType = SpeedType::note;
    float speedBar = 8.0f; // steps per bar
    float speedMsec = 250.0f;
    float gate = 100.0f;    // percent of a step
    float gateRange = 0.0f; // percent either side
    int probability = 100;  // percent
    int velocity = 100;
    int velocityRange = 0;
    float timingDelay = 0.0f;      // percent of a step, at least 0
    float timingAdvance = 0.0f;    // percent of a step, at most 0
    int octaves = 1;               // the chord and its copies up to this many octaves
    bool latch = false;            // released keys stay in the chord
    float swing = 50.0f;           // percent: 50 straight, 75 every odd step half a step late
    bool velocityFromKeys = false; // each note takes its key's velocity instead of `velocity`
    int channel = 1;               // the MIDI channel of the arpeggiator's notes, 1 to 16
    int patternLength = StepPattern::defaultLength; // the pattern's steps in use, 1 to 32
    StepPattern pattern;                            // every step plays at full level by default

    std::int32_t algorithm = AlgorithmType::Random;

#ifdef NOTEWEFT_FIXTURE_ENGINE_FIELD
    /** The field of the throwaway host parameter that the parameter list's fixture test adds
        (tests/shell/ParameterListFixtureTests.cpp); in no other build. */
    int NOTEWEFT_FIXTURE_ENGINE_FIELD = 0;
#endif
};
} // namespace noteweft
