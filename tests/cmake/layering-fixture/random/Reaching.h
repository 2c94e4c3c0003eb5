// The layering check must report the first include: the random source reaching up into the
// note orders.
// clang-format off
#include "algorithms/HeldNoteSet.h"

#include "random/HashRandom.h"
// clang-format on
