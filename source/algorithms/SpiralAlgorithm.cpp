#include "algorithms/SpiralAlgorithm.h"

#include "algorithms/AlgorithmType.h"
#include "algorithms/StepNumber.h"

namespace noteweft
{

namespace
{
/** Values only a damaged saved state can hold play as the defaults: "In" from the top. */
std::int32_t playableDirection(std::int32_t direction) noexcept
{
    return direction >= SpiralAlgorithm::In && direction <= SpiralAlgorithm::OutIn ? direction
                                                                                   : SpiralAlgorithm::In;
}

bool startsAtTop(std::int32_t startPosition) noexcept
{
    return startPosition != 0;
}
} // namespace

void SpiralAlgorithm::useOptions(const SpiralOptions& options) noexcept
{
    const auto newDirection = playableDirection(options.direction);
    const auto newStartAtTop = startsAtTop(options.start_position);
    if (newDirection != direction || newStartAtTop != startAtTop)
    {
        direction = newDirection;
        startAtTop = newStartAtTop;
        sequenceLength = 0;
    }
}

int SpiralAlgorithm::getNextNote(double step, ChordView heldNotes, bool notesChanged,
                                 const NoteOrderOptions& options, const StepDraws&) noexcept
{
    useOptions(options.spiral);

    const int numNotes = heldNotes.size();
    if (numNotes == 0)
        return -1;
    if (numNotes == 1)
        return heldNotes[0];

    const std::int64_t stepNumber = wholeStepNumber(step);
    if (notesChanged)
    {
        counter = 0;
        lastStep = stepNumber;
        buildSequence(numNotes);
    }
    else
    {
        counter += stepNumber - lastStep;
        lastStep = stepNumber;
        if (sequenceLength == 0)
            buildSequence(numNotes);
    }

    auto index = counter % sequenceLength;
    if (index < 0)
        index += sequenceLength;
    return heldNotes[sequence[static_cast<std::size_t>(index)]];
}

void SpiralAlgorithm::reset() noexcept
{
    sequenceLength = 0;
    counter = 0;
}

void SpiralAlgorithm::continueCountAfter(double step) noexcept
{
    lastStep = wholeStepNumber(step);
}

int SpiralAlgorithm::getType() const noexcept
{
    return AlgorithmType::Spiral;
}

void SpiralAlgorithm::startFresh() noexcept
{
    counter = -1;
    lastStep = 0;
    sequenceLength = 0; // built at the next note, with that note's options
}

void SpiralAlgorithm::buildSequence(int numNotes) noexcept
{
    sequenceLength = 0;
    switch (direction)
    {
    case Out:
        appendOutwardWalk(numNotes, 0);
        break;
    case InOut:
        // The outward walk begins where the inward one ended; that shared entry sounds once.
        appendInwardWalk(numNotes, 0);
        appendOutwardWalk(numNotes, 1);
        break;
    case OutIn:
        appendOutwardWalk(numNotes, 0);
        appendInwardWalk(numNotes, 1);
        break;
    default:
        appendInwardWalk(numNotes, 0);
        break;
    }
}

int SpiralAlgorithm::inwardPosition(int index, int numNotes) const noexcept
{
    // The walk alternates sides, starting at the start position's end; entry `index` is the
    // (index / 2)-th note in from the end whose turn it is.
    const bool onStartSide = index % 2 == 0;
    const bool onTop = onStartSide == startAtTop;
    const int stepsIn = index / 2;
    return onTop ? numNotes - 1 - stepsIn : stepsIn;
}

void SpiralAlgorithm::appendInwardWalk(int numNotes, int firstIndex) noexcept
{
    for (int i = firstIndex; i < numNotes; ++i)
        sequence[static_cast<std::size_t>(sequenceLength++)] = inwardPosition(i, numNotes);
}

void SpiralAlgorithm::appendOutwardWalk(int numNotes, int firstIndex) noexcept
{
    // The inward walk played backwards: from the middle out to the start position's end.
    for (int i = firstIndex; i < numNotes; ++i)
        sequence[static_cast<std::size_t>(sequenceLength++)] = inwardPosition(numNotes - 1 - i, numNotes);
}
} // namespace noteweft
