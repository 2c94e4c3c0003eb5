#pragma once

#include "gui/widgets/ValueListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>

namespace noteweft
{

/** The algorithm selector. Its entries are the algorithms the editor offers; `boundValue`,
    which the owner makes refer to the "algorithm" setting, holds the algorithm number, not
    the entry index. */
class AlgoChoiceComponent : public juce::ChoicePropertyComponent
{
public:
    AlgoChoiceComponent();
    ~AlgoChoiceComponent() override;

    /** Stores the number of the picked entry; an index outside the list selects Random. */
    void setIndex(int newIndex) override;
    /** The entry of the current number, or -1 (no entry shown) for a number the selector
        does not offer. */
    int getIndex() const override;

    juce::Value boundValue;
    quillmark::ValueListener refreshListener;

private:
    std::map<std::int32_t, std::int32_t> indexByAlgorithm;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlgoChoiceComponent)
};
} // namespace noteweft
