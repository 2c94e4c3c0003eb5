#include "PianoRoll.h"

#include <algorithm>
#include <cmath>

namespace noteweft
{

namespace PianoRoll
{
namespace
{
constexpr int leftMargin = 44;
constexpr int rightMargin = 12;
constexpr int headerHeight = 28;
constexpr int bottomMargin = 8;
constexpr double widestRoll = 3600.0;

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
} // namespace

juce::Image draw(const RenderResult& result, const TempoMap& tempoMap, const juce::String& caption)
{
    const double ticksPerQuarter = tempoMap.getTicksPerQuarterNote();
    const double quarters = std::max(1.0, result.endTick / ticksPerQuarter);
    const double pixelsPerQuarter = juce::jlimit(4.0, 48.0, widestRoll / quarters);
    const double pixelsPerTick = pixelsPerQuarter / ticksPerQuarter;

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
    lowest = std::max(0, std::min(lowest - 2, centre - 12));
    highest = std::min(127, std::max(highest + 2, centre + 12));
    const int rows = highest - lowest + 1;
    const int rowHeight = juce::jlimit(4, 12, 420 / rows);

    const int rollWidth = static_cast<int>(std::ceil(quarters * pixelsPerQuarter));
    const int width = leftMargin + rollWidth + rightMargin;
    const int height = headerHeight + rows * rowHeight + bottomMargin;

    juce::Image image(juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(background);

    auto xAt = [&](double tick) { return static_cast<float>(leftMargin + tick * pixelsPerTick); };
    auto yAt = [&](int note) { return static_cast<float>(headerHeight + (highest - note) * rowHeight); };

    for (int note = lowest; note <= highest; ++note)
    {
        if (isBlackKey(note))
        {
            g.setColour(blackKeyRow);
            g.fillRect(juce::Rectangle<float>(static_cast<float>(leftMargin), yAt(note),
                                              static_cast<float>(rollWidth), static_cast<float>(rowHeight)));
        }
        if (note % 12 == 0 && rowHeight >= 5)
        {
            g.setColour(labelText);
            g.setFont(juce::Font(std::min(11.0f, static_cast<float>(rowHeight) + 3.0f)));
            g.drawText(juce::MidiMessage::getMidiNoteName(note, true, true, 4), 2,
                       static_cast<int>(yAt(note)) - 2, leftMargin - 6, rowHeight + 4,
                       juce::Justification::centredRight);
        }
    }

    // Bar and beat lines, following the time signatures.
    const float top = static_cast<float>(headerHeight);
    const float bottom = static_cast<float>(headerHeight + rows * rowHeight);
    double tick = 0.0;
    while (tick <= result.endTick)
    {
        const auto signature = tempoMap.timeSignatureAtTick(tick);
        const double beatTicks = ticksPerQuarter * 4.0 / signature.denominator;
        for (int beat = 0; beat < signature.numerator; ++beat)
        {
            const double beatTick = tick + beat * beatTicks;
            if (beatTick > result.endTick)
                break;
            g.setColour(beat == 0 ? barLine : beatLine);
            g.drawVerticalLine(static_cast<int>(xAt(beatTick)), top, bottom);
        }
        tick += signature.numerator * beatTicks;
    }

    auto spanRectangle = [&](const NoteSpan& span)
    {
        const float x = xAt(span.startTick);
        const float w = std::max(2.0f, xAt(span.endTick) - x);
        return juce::Rectangle<float>(x, yAt(span.note), w, static_cast<float>(rowHeight));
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

    // Header: the caption and a small legend.
    g.setFont(juce::Font(13.0f));
    g.setColour(labelText);
    g.drawText(caption, leftMargin, 4, std::max(0, width - leftMargin - 270), headerHeight - 8,
               juce::Justification::centredLeft, true);
    const int legendX = width - 260;
    g.setColour(inputFill);
    g.fillRect(legendX, 10, 14, 9);
    g.setColour(labelText);
    g.drawText("input", legendX + 18, 4, 50, headerHeight - 8, juce::Justification::centredLeft);
    g.setColour(outputColour(127));
    g.fillRect(legendX + 70, 10, 14, 9);
    g.setColour(labelText);
    g.drawText("output (shade: velocity)", legendX + 88, 4, 170, headerHeight - 8,
               juce::Justification::centredLeft);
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
