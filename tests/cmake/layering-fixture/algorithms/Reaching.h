// The layering check must report the first include: a note order reaching up into the engine.
// clang-format off
#include "engine/StepClock.h"

#include "algorithms/HeldNoteSet.h"
#include "random/StepDraws.h"
// clang-format on
