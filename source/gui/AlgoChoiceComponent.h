#pragma once

#include "gui/widgets/SettingAttachment.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <map>
#include <memory>

namespace noteweft
{

/** The algorithm selector, bound to the "algorithm" setting. Its entries are the algorithms
    the editor offers; the setting holds the algorithm number, not the entry index. */
class AlgoChoiceComponent : public juce::ChoicePropertyComponent
{
public:
    explicit AlgoChoiceComponent(const juce::Value& algorithmSetting);
    ~AlgoChoiceComponent() override;

    /** Stores the number of the picked entry; an index outside the list selects Random. */
    void setIndex(int newIndex) override;
    /** The entry of the current number, or -1 (no entry shown) for a number the selector
        does not offer. */
    int getIndex() const override;

private:
    std::map<std::int32_t, std::int32_t> indexByAlgorithm;
    std::int32_t shownAlgorithm = 0;
    std::unique_ptr<quillmark::SettingAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AlgoChoiceComponent)
};
} // namespace noteweft
