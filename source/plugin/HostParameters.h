#pragma once

// The host parameters' handles and IDs, from their one list (HostParameters.def). It needs
// no JUCE, so the plug-in host of the tests and tools uses it too.

// A build may name another list that adds to the plug-in's (the parameter table's fixture
// test does).
#ifndef NOTEWEFT_HOST_PARAMETER_TABLE
#define NOTEWEFT_HOST_PARAMETER_TABLE "plugin/HostParameters.def"
#endif

namespace juce
{
class AudioParameterFloat;
class AudioParameterInt;
class AudioParameterBool;
class AudioParameterChoice;
} // namespace juce

namespace noteweft
{

/** A host parameter as the editor and the tests name it: its ID and its place in the host's
    list, and in its type the kind of parameter it is (`juce::AudioParameterFloat`, ...). */
template <typename Parameter> struct HostParameter
{
    using Type = Parameter;
    const char* id;
    int index;
};

namespace HostParameters
{
/** The places in the host's list. */
enum Index : int
{
#define NOTEWEFT_HOST_PARAMETER(handle, ...) handle##Index,
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER
    count
};

#define NOTEWEFT_HOST_PARAMETER(handle, Kind, id, ...)                                                       \
    inline constexpr HostParameter<juce::AudioParameter##Kind> handle{id, handle##Index};
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER

/** The IDs in the order hosts list the parameters. */
inline constexpr const char* ids[] = {
#define NOTEWEFT_HOST_PARAMETER(handle, Kind, id, ...) id,
#include NOTEWEFT_HOST_PARAMETER_TABLE
#undef NOTEWEFT_HOST_PARAMETER
};
} // namespace HostParameters
} // namespace noteweft
