#include "RandomAlgorithm.h"

#include "../AlgorithmType.h"
#include "../EngineSettings.h"
#include "../StepDraws.h"
#include "../random/HashRandom.h"

namespace noteweft
{

RandomAlgorithm::RandomAlgorithm(const RandomOptions& optionsToUse) noexcept : options(optionsToUse)
{
    loadSettings();
}

void RandomAlgorithm::loadSettings() noexcept
{
    key = options.key;
    replace = options.replace;
}

int RandomAlgorithm::getNextNote(double step, const HeldNoteSet& heldNotes, bool notesChanged) noexcept
{
    loadSettings();

    if (notesChanged || pool.isEmpty())
        pool = heldNotes;

    if (pool.isEmpty())
        return -1;

    if (pool.size() == 1)
    {
        // The last card of a cycle, or a single held note: it sounds even if it just did.
        lastNote = pool[0];
        pool.clear();
        return lastNote;
    }

    auto random =
        stepDraws != nullptr ? stepDraws->get(StepDraws::note, key, step) : hashRandom("Note", key, step);
    int note = -1;
    for (int draw = 0; draw < maxDraws && note < 0; ++draw)
    {
        const int candidate = pool[random.nextInt(pool.size())];
        if (candidate != lastNote)
            note = candidate;
    }

    lastNote = note;
    if (!replace && note >= 0)
        pool.remove(note);
    return note;
}

void RandomAlgorithm::reset() noexcept
{
    lastNote = -1;
    pool.clear();
}

int RandomAlgorithm::getType() const noexcept
{
    return AlgorithmType::Random;
}

void RandomAlgorithm::startFresh() noexcept
{
    reset();
    loadSettings();
}
} // namespace noteweft
