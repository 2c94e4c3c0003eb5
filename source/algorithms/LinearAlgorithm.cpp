#include "algorithms/LinearAlgorithm.h"

#include "algorithms/AlgorithmType.h"
#include "algorithms/StepNumber.h"

namespace noteweft
{

namespace
{
// The remainder as a number from 0 to divisor - 1, also for negative values.
std::int64_t positiveModulo(std::int64_t value, std::int64_t divisor) noexcept
{
    const std::int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}
} // namespace

void LinearAlgorithm::continueCountAfter(double step)
{
    lastStep = wholeStepNumber(step);
}

int LinearAlgorithm::getType() const
{
    return AlgorithmType::Linear;
}

void LinearAlgorithm::startFresh()
{
    position = -1;
    lastStep = 0;
}

int LinearAlgorithm::getNextNote(double step, ChordView heldNotes, bool notesChanged,
                                 const NoteOrderOptions& options, const StepDraws&)
{
    // The chord comes in the order asked for (pitch or played); its order is the pattern's.
    const auto& linear = options.linear;
    const int count = heldNotes.size();
    if (count == 0)
        return -1;
    if (count == 1)
        return heldNotes[0];

    // The position moves on by the steps since the previous call, also over steps that
    // played nothing; a changed chord starts the count again.
    const std::int32_t stepNumber = wholeStepNumber(step);
    const std::int64_t counted =
        notesChanged ? 0 : std::int64_t(position) + std::int64_t(stepNumber) - std::int64_t(lastStep);
    lastStep = stepNumber;

    const std::int64_t index = linear.restart ? counted : std::int64_t(stepNumber);
    position = std::int32_t(std::uint32_t(std::uint64_t(index))); // wraps like 32-bit arithmetic

    std::int64_t folded;
    if (linear.zigzag)
    {
        // Period 2n - 2: the top and bottom notes sound once per turn.
        const std::int64_t period = 2 * std::int64_t(count) - 2;
        folded = positiveModulo(index, period);
        if (folded >= count)
            folded = period - folded;
    }
    else
    {
        folded = positiveModulo(index, count);
    }

    if (linear.direction == 1)
        folded = count - 1 - folded;
    return heldNotes[int(folded)];
}
} // namespace noteweft
