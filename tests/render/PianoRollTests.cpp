// The piano roll that noteweft-render draws: bar numbers over the bar lines, a name at every
// C and a legend whose shades are those of the notes.
#include "PianoRoll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace noteweft
{

namespace
{
constexpr int ticksPerQuarter = 480;

/** A render of one held chord and the notes played over it, as many bars long as asked. */
RenderResult renderOf(const std::vector<NoteSpan>& played, double endTick)
{
    RenderResult result;
    result.inputNotes = {{0.0, endTick, 60, 100}};
    result.outputNotes = played;
    result.endTick = endTick;
    return result;
}

/** Whether anything is drawn in the area: a pixel that is not the colour of its corner. */
bool hasInk(const juce::Image& image, juce::Rectangle<int> area)
{
    const auto paper = image.getPixelAt(area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt(x, y) != paper)
                return true;
    return false;
}

bool overlapsAny(const PianoRoll::Label& label, const std::vector<PianoRoll::Label>& others)
{
    for (const auto& other : others)
        if (&other != &label && other.area.intersects(label.area))
            return true;
    return false;
}
} // namespace

TEST(PianoRoll, EveryCOfTheRowsHasItsNameEvenWhenRowsAreThin)
{
    struct Case
    {
        int low, high;
        std::vector<const char*> names;
    };
    const Case cases[] = {
        {48, 84, {"C3", "C4", "C5", "C6"}},                          // a few octaves: rows of 10 pixels
        {21, 108, {"C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8"}}, // a piano's range: 4-pixel rows
    };
    const TempoMap tempoMap(ticksPerQuarter, {}, {});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.low) + " to " + juce::String(c.high));
        const auto result = renderOf({{0, 240, c.low, 90}, {240, 480, c.high, 90}}, 4 * ticksPerQuarter);
        const auto layout = PianoRoll::layOut(result, tempoMap);
        const auto image = PianoRoll::draw(result, tempoMap, "caption");

        std::vector<juce::String> names;
        for (const auto& label : layout.noteLabels)
        {
            names.push_back(label.text);
            EXPECT_TRUE(hasInk(image, label.area)) << label.text;
            EXPECT_FALSE(overlapsAny(label, layout.noteLabels)) << label.text;
            // Level with its row, left of the roll.
            const int note = 60 + 12 * (label.text.getTrailingIntValue() - 4); // C4 is 60
            const int rowCentre = layout.yAtNote(note) + layout.rowHeight / 2;
            EXPECT_NEAR(label.area.getCentreY(), rowCentre, 1) << label.text;
            EXPECT_LE(label.area.getRight(), layout.roll.getX());
        }
        EXPECT_EQ(names, std::vector<juce::String>(c.names.begin(), c.names.end()));
    }
}

TEST(PianoRoll, BarsAreNumberedAtTheirLinesAcrossAChangeOfMetre)
{
    // Two bars of 3/4, then 4/4: bar lines at 0, 3, 6, 10 and 14 quarters.
    const TempoMap tempoMap(ticksPerQuarter, {}, {{0, 3, 4}, {6.0 * ticksPerQuarter, 4, 4}});
    const auto result = renderOf({}, 14.0 * ticksPerQuarter);
    const auto layout = PianoRoll::layOut(result, tempoMap);
    const auto image = PianoRoll::draw(result, tempoMap, "caption");

    const std::vector<double> barQuarters{0, 3, 6, 10, 14};
    ASSERT_EQ(layout.barLines.size(), barQuarters.size());
    ASSERT_EQ(layout.barNumbers.size(), barQuarters.size() - 1); // the last line ends the roll
    for (std::size_t i = 0; i < layout.barNumbers.size(); ++i)
    {
        const auto& number = layout.barNumbers[i];
        SCOPED_TRACE(number.text);
        EXPECT_EQ(number.text, juce::String(static_cast<int>(i) + 1));
        const float line = layout.xAtTick(barQuarters[i] * ticksPerQuarter);
        EXPECT_FLOAT_EQ(layout.barLines[i], line);
        EXPECT_NEAR(number.area.getX(), line, 3.0f); // starts at its line
        EXPECT_LE(number.area.getBottom(), layout.roll.getY());
        EXPECT_TRUE(hasInk(image, number.area));
    }
}

TEST(PianoRoll, NarrowBarsAreNumberedEverySoOftenWithoutCollisions)
{
    const TempoMap tempoMap(ticksPerQuarter, {}, {});
    const int bars = 300;
    const auto result = renderOf({}, 4.0 * ticksPerQuarter * bars);
    const auto layout = PianoRoll::layOut(result, tempoMap);
    const auto image = PianoRoll::draw(result, tempoMap, "caption");

    ASSERT_GE(layout.barNumbers.size(), 10u);
    EXPECT_EQ(layout.barNumbers.front().text, "1");
    const int step = layout.barNumbers[1].text.getIntValue() - 1;
    EXPECT_GT(step, 1);
    for (std::size_t i = 0; i < layout.barNumbers.size(); ++i)
    {
        const auto& number = layout.barNumbers[i];
        SCOPED_TRACE(number.text);
        EXPECT_EQ(number.text.getIntValue(), 1 + static_cast<int>(i) * step); // evenly spaced
        EXPECT_FALSE(overlapsAny(number, layout.barNumbers));
        EXPECT_TRUE(image.getBounds().contains(number.area));
        // The widest number fits its box: ink stops before the next one starts.
        EXPECT_TRUE(hasInk(image, number.area));
    }
}

TEST(PianoRoll, AVeryLongRenderIsSqueezedIntoTheWidestPicture)
{
    // Four million quarter notes (the usual scale would make them 16 million pixels wide):
    // 250,000 bars of 4/4, then 3/8.
    constexpr double changeTick = 1.0e6;
    const TempoMap tempoMap(1, {}, {{0, 4, 4}, {changeTick, 3, 8}});
    const auto result = renderOf({{0, 10, 60, 90}}, 4.0e6);
    const auto layout = PianoRoll::layOut(result, tempoMap);
    const auto image = PianoRoll::draw(result, tempoMap, "caption");

    EXPECT_TRUE(layout.squeezed);
    EXPECT_EQ(layout.width, 16384);
    EXPECT_EQ(image.getWidth(), 16384);
    // A bar line for every pixel at most, in order.
    EXPECT_LE(layout.barLines.size(), std::size_t(layout.roll.getWidth()) + 2);
    EXPECT_TRUE(std::is_sorted(layout.barLines.begin(), layout.barLines.end()));
    // Each number stands at its own bar's line.
    ASSERT_GE(layout.barNumbers.size(), 10u);
    EXPECT_EQ(layout.barNumbers.front().text, "1");
    for (const auto& number : layout.barNumbers)
    {
        SCOPED_TRACE(number.text);
        const auto bar = number.text.getLargeIntValue();
        const double fourFourBars = changeTick / 4.0;
        const double tick =
            bar <= fourFourBars ? (bar - 1) * 4.0 : changeTick + (bar - 1 - fourFourBars) * 1.5;
        EXPECT_NEAR(number.area.getX() - 2, layout.xAtTick(tick), 1.0);
        EXPECT_FALSE(overlapsAny(number, layout.barNumbers));
        EXPECT_TRUE(image.getBounds().contains(number.area));
    }

    // A render that fits keeps the usual scale.
    EXPECT_FALSE(
        PianoRoll::layOut(renderOf({}, 4.0 * ticksPerQuarter * 300), TempoMap(ticksPerQuarter, {}, {}))
            .squeezed);
}

TEST(PianoRoll, TheVelocityLegendShowsTheShadesOfTheNotes)
{
    const TempoMap tempoMap(ticksPerQuarter, {}, {});
    // Loudest, softest and a middle note, each a quarter long on its own row.
    const auto result =
        renderOf({{0, 480, 64, 127}, {480, 960, 62, 1}, {960, 1440, 60, 64}}, 4.0 * ticksPerQuarter);
    const auto layout = PianoRoll::layOut(result, tempoMap);
    const auto image = PianoRoll::draw(result, tempoMap, "caption");

    const auto noteShade = [&](double startTick, int note)
    {
        return image.getPixelAt(juce::roundToInt(layout.xAtTick(startTick + 240)),
                                layout.yAtNote(note) + layout.rowHeight / 2);
    };
    const auto& scale = layout.velocityScale;
    const int middleRow = scale.getCentreY();
    const auto legendShade = [&](int velocity)
    {
        // Velocities 1 to 127 from its left edge to its right.
        return image.getPixelAt(scale.getX() + (velocity - 1) * (scale.getWidth() - 1) / 126, middleRow);
    };

    EXPECT_EQ(legendShade(127), noteShade(0, 64));
    EXPECT_EQ(legendShade(1), noteShade(480, 62));
    EXPECT_EQ(legendShade(64), noteShade(960, 60));

    // Louder is brighter all along the scale.
    for (int x = scale.getX() + 1; x < scale.getRight(); ++x)
        EXPECT_GE(image.getPixelAt(x, middleRow).getBrightness(),
                  image.getPixelAt(x - 1, middleRow).getBrightness());

    // Its ends are labelled, and it says what it shows.
    std::vector<juce::String> texts;
    for (const auto& label : layout.legendLabels)
    {
        texts.push_back(label.text);
        EXPECT_TRUE(hasInk(image, label.area)) << label.text;
        EXPECT_TRUE(image.getBounds().contains(label.area)) << label.text;
        EXPECT_FALSE(label.area.intersects(scale)) << label.text;
    }
    EXPECT_EQ(texts, (std::vector<juce::String>{"input", "velocity", "1", "127"}));
}
} // namespace noteweft
