/*
 * Deals the held notes in a random order drawn from the key and step. The pool is refilled from
 * the chord when the chord changes or the pool runs dry. A draw from it avoids the last note, and
 * without replace the dealt note leaves the pool. reset and startFresh both empty the pool and
 * forget the last note.
 */
#include "algorithms/RandomAlgorithm.h"

#include "algorithms/AlgorithmType.h"
#include "random/StepDraws.h"

namespace noteweft
{

int RandomAlgorithm::getNextNote(double step, ChordView heldNotes, bool notesChanged,
                                 const NoteOrderOptions& options, const StepDraws& draws) noexcept
{
    if (notesChanged || pool.isEmpty())
        pool.assignAscending(heldNotes);

    if (pool.isEmpty())
        return -1;

    if (pool.size() == 1)
    {
        // The last card of a cycle, or a single held note: it sounds even if it just did.
        lastNote = pool[0];
        pool.clear();
        return lastNote;
    }

    auto random = draws.get(StepDraws::note, options.random.key, step);
    int note = -1;
    // If all maxDraws draws hit lastNote, note stays -1: the step is silent, and lastNote becomes
    // -1, so the next step may play any note.
    for (int draw = 0; draw < maxDraws && note < 0; ++draw)
    {
        const int candidate = pool[random.nextInt(pool.size())];
        if (candidate != lastNote)
            note = candidate;
    }

    lastNote = note;
    if (!options.random.replace && note >= 0)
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
}
} // namespace noteweft
