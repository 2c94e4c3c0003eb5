#include "gui/PropertyComponent.h"

#include "engine/NoteValues.h"
#include "gui/widgets/GridDefaults.h"
#include "plugin/ParameterIds.h"
#include "plugin/ParameterSet.h"

namespace noteweft
{

namespace
{
constexpr int speedChoiceVerticalMargin = 8;
} // namespace

PropertyComponent::PropertyComponent(ParameterSet& parameterSet) : parameters(parameterSet)
{
    auto& tree = parameters.getTree();

    // The note-value slider is added first, so it is the one shown until the speed type says
    // otherwise.
    noteSpeedSlider.setTooltip("How often a note will (possibly) be generated as a note value.");
    noteSpeedSlider.setTypingHint(
        "Type a note value such as 1/16; t is a triplet (1/8t: three in the time of "
        "two), d dotted (1/8d: one and a half 1/8), q a quintuplet (five in the time "
        "of four).");
    noteSpeedAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::speed, noteSpeedSlider);
    speedSliders.add(noteSpeedSlider);

    barSpeedSlider.setTooltip("How often a note will (possibly) be generated (in notes per bar).");
    barSpeedAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::speedBar, barSpeedSlider);
    speedSliders.add(barSpeedSlider);

    msecSpeedSlider.setTooltip("How often a note will (possibly) be generated in milliseconds");
    msecSpeedAttachment = std::make_unique<SliderAttachment>(tree, ParameterIDs::speedMsec, msecSpeedSlider);
    speedSliders.add(msecSpeedSlider);

    speedTypeValue.referTo(tree.getParameterAsValue(ParameterIDs::speedType));
    speedTypeListener.onChange = [this](juce::Value& value)
    { speedTypeChanged(static_cast<int>(value.getValue())); };
    speedTypeChanged(static_cast<int>(speedTypeValue.getValue()));
    speedTypeValue.addListener(&speedTypeListener);

    speedTypeChoice.value.referTo(speedTypeValue);
    speedTypeChoice.value.addListener(&speedTypeChoice.listener);
    speedTypeChoice.refresh();

    speedBox.add(speedTypeChoice, 0, speedChoiceVerticalMargin);
    speedBox.add(speedSliders, 0, 0);
    speedBox.setText("Speed");
    addAndMakeVisible(speedBox);

    probabilityAttachment = setUpRow(probabilityLabel, probabilitySlider, "Probability",
                                     "Chance of a note being generated", "probability");
    addAndMakeVisible(probabilityLabel);
    addAndMakeVisible(probabilitySlider);

    struct Row
    {
        quillmark::BoxComponent& box;
        juce::Label& label;
        juce::Slider& slider;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* text;
        const char* tooltip;
        const char* parameterId;
    };

    const Row rows[] = {
        {gateRow, gateLabel, gateSlider, gateAttachment, "Gate %",
         "How long the note will be on as a proportion of the speed.", "gate"},
        {gateRangeRow, gateRangeLabel, gateRangeSlider, gateRangeAttachment, "Range",
         "Range in variance (+/-) for the gate", "gate_range"},
        {velocityRow, velocityLabel, velocitySlider, velocityAttachment, "Velocity",
         "MIDI velocity of the generated note", "velocity"},
        {velocityRangeRow, velocityRangeLabel, velocityRangeSlider, velocityRangeAttachment, "Range",
         "Range of variance (+/-) of the velocity", "velocity_range"},
        {advanceRow, advanceLabel, advanceSlider, advanceAttachment, "Advance",
         "Variance in the timing - this sets the how much it might be early", "timing_advance"},
        {delayRow, delayLabel, delaySlider, delayAttachment, "Delay",
         "Variance in the timing - this sets the how much it might be late", "timing_delay"},
    };

    for (const auto& row : rows)
    {
        row.attachment = setUpRow(row.label, row.slider, row.text, row.tooltip, row.parameterId);
        row.box.add(row.label, 0, 0);
        row.box.add(row.slider, 0, 0);
    }

    // Where the velocity comes from; with "Keys" the slider has nothing to say and is dimmed.
    velocityFromKeysToggle.setButtonText("From Keys");
    velocityFromKeysToggle.setTooltip("Takes each note's velocity from the key that holds it instead of the "
                                      "slider; the range spreads around it");
    velocitySourceAttachment = std::make_unique<ButtonAttachment>(
        parameters.getTree(), ParameterIDs::velocitySource, velocityFromKeysToggle);
    velocityRow.add(velocityFromKeysToggle, 0, 0);
    velocitySourceValue.referTo(parameters.getTree().getParameterAsValue(ParameterIDs::velocitySource));
    velocitySourceListener.onChange = [this](juce::Value& value)
    { velocitySlider.setEnabled(static_cast<int>(value.getValue()) == 0); };
    velocitySourceListener.valueChanged(velocitySourceValue);
    velocitySourceValue.addListener(&velocitySourceListener);
    // Names for assistive technology, where a row's label alone would repeat ("Range") or
    // is missing (the speed sliders).
    const std::pair<juce::Slider*, const char*> sliderNames[] = {
        {&noteSpeedSlider, "Speed (note value)"},
        {&barSpeedSlider, "Speed (notes per bar)"},
        {&msecSpeedSlider, "Speed (milliseconds)"},
        {&probabilitySlider, "Probability"},
        {&gateSlider, "Gate"},
        {&gateRangeSlider, "Gate range"},
        {&velocitySlider, "Velocity"},
        {&velocityRangeSlider, "Velocity range"},
        {&advanceSlider, "Timing advance"},
        {&delaySlider, "Timing delay"},
    };
    for (const auto& [slider, name] : sliderNames)
        slider->setTitle(name);

    // The group boxes take their rows as plain children: rows carry no margins.
    gateBox.addAndMakeVisible(gateRow);
    gateBox.addAndMakeVisible(gateRangeRow);
    gateBox.setText("Gate");
    addAndMakeVisible(gateBox);

    velocityBox.addAndMakeVisible(velocityRow);
    velocityBox.addAndMakeVisible(velocityRangeRow);
    velocityBox.setText("Velocity");
    addAndMakeVisible(velocityBox);

    timingBox.addAndMakeVisible(advanceRow);
    timingBox.addAndMakeVisible(delayRow);
    timingBox.setText("Timing");
    addAndMakeVisible(timingBox);
}

PropertyComponent::~PropertyComponent()
{
    velocitySourceValue.removeListener(&velocitySourceListener);
}

std::unique_ptr<PropertyComponent::SliderAttachment>
PropertyComponent::setUpRow(juce::Label& label, juce::Slider& slider, const juce::String& text,
                            const juce::String& tooltip, const juce::String& parameterId)
{
    label.setText(text, juce::dontSendNotification);
    label.setTooltip(tooltip);
    slider.setTooltip(tooltip);
    return std::make_unique<SliderAttachment>(parameters.getTree(), parameterId, slider);
}

void PropertyComponent::speedTypeChanged(int index)
{
    speedSliders.select(index);
    speedTypeChoice.refresh();
}

void PropertyComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void PropertyComponent::resized()
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // Label column and slider column, shared by the panel and every row box.
    const juce::Array<Track> labelAndSlider{Track(Fr(10)), Track(Fr(50))};
    const juce::Array<Track> twoRows{Track(Fr(1)), Track(Fr(1))};
    const auto spanBothColumns = [](juce::Component& component)
    { return juce::GridItem(component).withArea(juce::GridItem::Span(1), juce::GridItem::Span(2)); };

    auto grid = quillmark::makeGrid();
    grid.templateColumns = labelAndSlider;

    grid.templateRows.add(Track(Fr(10)));
    grid.items.add(juce::GridItem(probabilityLabel));
    grid.items.add(juce::GridItem(probabilitySlider));

    speedBox.tracks = labelAndSlider;
    grid.templateRows.add(Track(Fr(13)));
    grid.items.add(spanBothColumns(speedBox));

    const auto addGroup =
        [&](quillmark::BoxComponent& group, quillmark::BoxComponent& first, quillmark::BoxComponent& second)
    {
        first.tracks = labelAndSlider;
        second.tracks = labelAndSlider;
        group.tracks = twoRows;
        grid.templateRows.add(Track(Fr(23)));
        grid.items.add(spanBothColumns(group));
    };
    addGroup(gateBox, gateRow, gateRangeRow);
    addGroup(velocityBox, velocityRow, velocityRangeRow);
    velocityRow.tracks = {Track(Fr(10)), Track(Fr(36)), Track(Fr(14))}; // label, slider, source
    addGroup(timingBox, advanceRow, delayRow);

    grid.performLayout(getLocalBounds());
}
} // namespace noteweft
