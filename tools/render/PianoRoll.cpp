#include "PianoRoll.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace noteweft
{

namespace PianoRoll
{
namespace
{
constexpr int leftMargin = 44;
constexpr int rightMargin = 12;
constexpr int headerHeight = 36; // room for a title of two lines
constexpr int barNumberHeight = 14;
constexpr int bottomMargin = 8;
constexpr int narrowestImage = 560; // room for the caption beside the legend
constexpr int legendWidth = 310;
constexpr int velocityScaleWidth = 127; // a column for every velocity
constexpr double widestRoll = 3600.0;
constexpr int widestImage = 16384;        // however long the render; its roll is squeezed to fit
constexpr float barNumberSpacing = 28.0f; // from one shown number to the next, at least

const juce::Colour background(0xff1c1d22);
const juce::Colour blackKeyRow(0xff17181c);
const juce::Colour barLine(0xff4a4d57);
const juce::Colour beatLine(0xff2b2d34);
const juce::Colour labelText(0xffa9adb8);
const juce::Colour inputFill(0x5579a6d2);
const juce::Colour inputOutline(0xaa79a6d2);

bool isBlackKey(int note)
{
    const int pitchClass = note % 12;
    return pitchClass == 1 || pitchClass == 3 || pitchClass == 6 || pitchClass == 8 || pitchClass == 10;
}

juce::Colour outputColour(int velocity)
{
    const float strength = juce::jlimit(0.0f, 1.0f, static_cast<float>(velocity) / 127.0f);
    return juce::Colour::fromHSV(0.08f, 0.9f, 0.3f + 0.7f * strength, 1.0f);
}

/** A bar line to draw: the bar's start tick and number, its beat length and beats (for the
    beat lines), and the ticks to the next bar line drawn. */
struct Bar
{
    double startTick;
    double beatTicks;
    int beats;
    std::int64_t number; // from 1
    double ticksToNextLine;
};

/** The bars up to the end, following the time signatures. Where bars are narrower than a
    pixel (a render squeezed into the widest picture, or a tiny metre) only a line every few
    bars is kept, without beats, so the lines stay as many as the pixels. */
std::vector<Bar> barsOf(const TempoMap& tempoMap, double endTick, double pixelsPerTick)
{
    std::vector<Bar> bars;
    const double ticksPerQuarter = tempoMap.getTicksPerQuarterNote();
    const double ticksPerPixel = 1.0 / pixelsPerTick;
    const auto& signatures = tempoMap.getTimeSignatures();
    double tick = 0.0;
    std::int64_t number = 1;
    while (tick <= endTick)
    {
        const auto signature = tempoMap.timeSignatureAtTick(tick);
        const double beatTicks = ticksPerQuarter * 4.0 / signature.denominator;
        const double barTicks = signature.numerator * beatTicks;
        if (barTicks >= ticksPerPixel)
        {
            bars.push_back({tick, beatTicks, signature.numerator, number, barTicks});
            tick += barTicks;
            ++number;
            continue;
        }
        // Skip bars, but never past the next change of metre: the bar starting there or
        // after it takes the new one.
        const auto next =
            std::upper_bound(signatures.begin(), signatures.end(), tick,
                             [](double value, const TempoMap::TimeSignature& s) { return value < s.tick; });
        const double barsToChange = next == signatures.end() ? std::floor((endTick - tick) / barTicks) + 1.0
                                                             : std::ceil((next->tick - tick) / barTicks);
        const double skipped = std::max(1.0, std::min(std::ceil(ticksPerPixel / barTicks), barsToChange));
        bars.push_back({tick, barTicks, 1, number, skipped * barTicks});
        tick += skipped * barTicks;
        number += static_cast<std::int64_t>(skipped);
    }
    return bars;
}
} // namespace

Layout layOut(const RenderResult& result, const TempoMap& tempoMap)
{
    Layout layout;
    const double ticksPerQuarter = tempoMap.getTicksPerQuarterNote();
    const double quarters = std::max(1.0, result.endTick / ticksPerQuarter);
    double pixelsPerQuarter = juce::jlimit(4.0, 48.0, widestRoll / quarters);
    const int widestRollPixels = widestImage - leftMargin - rightMargin;
    if (quarters * pixelsPerQuarter > widestRollPixels)
    {
        pixelsPerQuarter = widestRollPixels / quarters;
        layout.squeezed = true;
    }
    layout.pixelsPerTick = pixelsPerQuarter / ticksPerQuarter;

    int lowest = 127;
    int highest = 0;
    for (const auto* spans : {&result.inputNotes, &result.outputNotes})
        for (const auto& span : *spans)
        {
            lowest = std::min(lowest, span.note);
            highest = std::max(highest, span.note);
        }
    if (lowest > highest)
    {
        lowest = 48;
        highest = 72;
    }
    // At least two octaves, with a little room above and below.
    const int centre = (lowest + highest) / 2;
    layout.lowestNote = std::max(0, std::min(lowest - 2, centre - 12));
    layout.highestNote = std::min(127, std::max(highest + 2, centre + 12));
    const int rows = layout.highestNote - layout.lowestNote + 1;
    layout.rowHeight = juce::jlimit(4, 12, 420 / rows);

    const int rollWidth =
        std::min(widestRollPixels, static_cast<int>(std::ceil(quarters * pixelsPerQuarter)));
    layout.width = std::max(narrowestImage, leftMargin + rollWidth + rightMargin);
    layout.roll = {leftMargin, headerHeight + barNumberHeight, rollWidth, rows * layout.rowHeight};
    layout.height = layout.roll.getBottom() + bottomMargin;

    // A name at every C, centred on its row; rows of a few pixels still get one, in a box
    // taller than the row (the Cs are an octave apart, so the boxes never meet).
    for (int note = layout.lowestNote; note <= layout.highestNote; ++note)
        if (note % 12 == 0)
        {
            const int rowCentre = layout.yAtNote(note) + layout.rowHeight / 2;
            layout.noteLabels.push_back({juce::MidiMessage::getMidiNoteName(note, true, true, 4),
                                         juce::Rectangle<int>(2, rowCentre - 7, leftMargin - 8, 14)});
        }

    // Bar numbers above the roll, each starting at its bar line. Where bars are narrow,
    // every second (fourth, ...) bar is numbered, so the numbers never run into each other.
    const auto bars = barsOf(tempoMap, result.endTick, layout.pixelsPerTick);
    float narrowestBar = std::numeric_limits<float>::max();
    for (const auto& bar : bars)
    {
        layout.barLines.push_back(layout.xAtTick(bar.startTick));
        narrowestBar = std::min(narrowestBar, static_cast<float>(bar.ticksToNextLine * layout.pixelsPerTick));
    }
    int numberEvery = 1;
    while (numberEvery * narrowestBar < barNumberSpacing && numberEvery < (1 << 20))
        numberEvery *= 2;
    for (std::size_t i = 0; i < bars.size(); i += static_cast<std::size_t>(numberEvery))
    {
        const int x = static_cast<int>(layout.barLines[i]) + 2;
        const int room = static_cast<int>(barNumberSpacing) - 2;
        if (x + room > layout.roll.getRight() + rightMargin)
            break;
        layout.barNumbers.push_back(
            {juce::String(bars[i].number), juce::Rectangle<int>(x, headerHeight, room, barNumberHeight)});
    }

    // The legend, at the right of the header: the input's colour, then the output's shades
    // from velocity 1 to 127 between their numbers.
    const int legendX = layout.width - rightMargin - legendWidth;
    const int textY = 4;
    const int textHeight = headerHeight - 8;
    layout.legendLabels.push_back({"input", {legendX + 18, textY, 40, textHeight}});
    layout.legendLabels.push_back({"velocity", {legendX + 66, textY, 55, textHeight}});
    layout.legendLabels.push_back({"1", {legendX + 121, textY, 16, textHeight}});
    layout.velocityScale = {legendX + 140, 9, velocityScaleWidth, 11};
    layout.legendLabels.push_back({"127", {layout.velocityScale.getRight() + 4, textY, 30, textHeight}});
    return layout;
}

juce::Image draw(const RenderResult& result, const TempoMap& tempoMap, const juce::String& caption)
{
    const auto layout = layOut(result, tempoMap);
    const auto& roll = layout.roll;

    juce::Image image(juce::Image::RGB, layout.width, layout.height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(background);

    const auto rowArea = [&](int note)
    {
        return juce::Rectangle<float>(
            static_cast<float>(roll.getX()), static_cast<float>(layout.yAtNote(note)),
            static_cast<float>(roll.getWidth()), static_cast<float>(layout.rowHeight));
    };
    for (int note = layout.lowestNote; note <= layout.highestNote; ++note)
        if (isBlackKey(note))
        {
            g.setColour(blackKeyRow);
            g.fillRect(rowArea(note));
        }

    g.setColour(labelText);
    g.setFont(juce::Font(11.0f));
    for (const auto& label : layout.noteLabels)
        g.drawText(label.text, label.area, juce::Justification::centredRight);

    // Bar and beat lines, following the time signatures, and the bar numbers above them.
    const float top = static_cast<float>(roll.getY());
    const float bottom = static_cast<float>(roll.getBottom());
    for (const auto& bar : barsOf(tempoMap, result.endTick, layout.pixelsPerTick))
        for (int beat = 0; beat < bar.beats; ++beat)
        {
            const double beatTick = bar.startTick + beat * bar.beatTicks;
            if (beatTick > result.endTick)
                break;
            g.setColour(beat == 0 ? barLine : beatLine);
            g.drawVerticalLine(static_cast<int>(layout.xAtTick(beatTick)), top, bottom);
        }
    g.setColour(labelText);
    g.setFont(juce::Font(10.0f));
    for (const auto& number : layout.barNumbers)
    {
        g.drawVerticalLine(number.area.getX() - 2, static_cast<float>(number.area.getY() + 3), top);
        g.drawText(number.text, number.area, juce::Justification::centredLeft, false);
    }

    auto spanRectangle = [&](const NoteSpan& span)
    {
        const float x = layout.xAtTick(span.startTick);
        const float w = std::max(2.0f, layout.xAtTick(span.endTick) - x);
        return juce::Rectangle<float>(x, static_cast<float>(layout.yAtNote(span.note)), w,
                                      static_cast<float>(layout.rowHeight));
    };

    for (const auto& span : result.inputNotes)
    {
        const auto area = spanRectangle(span);
        g.setColour(inputFill);
        g.fillRect(area);
        g.setColour(inputOutline);
        g.drawRect(area, 1.0f);
    }
    for (const auto& span : result.outputNotes)
    {
        g.setColour(outputColour(span.velocity));
        g.fillRect(spanRectangle(span).reduced(0.5f, 0.5f));
    }

    // Header: the caption, and the legend at its right.
    const auto& scale = layout.velocityScale;
    g.setFont(juce::Font(13.0f));
    g.setColour(labelText);
    // A long title (many settings away from their defaults) takes a second line, then shrinks.
    g.drawFittedText(caption, leftMargin, 2,
                     std::max(0, layout.legendLabels.front().area.getX() - 30 - leftMargin), headerHeight - 4,
                     juce::Justification::centredLeft, 2, 0.7f);
    g.setColour(inputFill);
    g.fillRect(layout.legendLabels.front().area.getX() - 18, scale.getY() + 1, 14, scale.getHeight() - 2);
    for (int x = 0; x < scale.getWidth(); ++x)
    {
        g.setColour(outputColour(1 + x));
        g.fillRect(scale.getX() + x, scale.getY(), 1, scale.getHeight());
    }
    g.setColour(labelText);
    for (const auto& label : layout.legendLabels)
        g.drawText(label.text, label.area,
                   label.text == "1" ? juce::Justification::centredRight : juce::Justification::centredLeft);
    return image;
}

juce::MemoryBlock toPng(const juce::Image& image)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream stream(bytes, false);
    juce::PNGImageFormat format;
    format.writeImageToStream(image, stream);
    stream.flush();
    return bytes;
}
} // namespace PianoRoll
} // namespace noteweft
