/*
 * Turns ID and value pairs into parameter changes and describes the plug-in's parameters as text,
 * relying only on each parameter's own text conversions at normalised 0 and 1, its text-to-value
 * mapping and its step count. A parameter counts as numeric when its lowest and highest texts,
 * with the unit removed, both parse as numbers; otherwise its values are treated as named choices.
 * applyParameters validates every requested value before changing any, so one bad setting leaves
 * the plug-in untouched. Listing and describing cover only the IDs of parameterIds that the
 * plug-in finds.
 */
#include "PluginSettings.h"

#include <cmath>
#include <vector>

// The parameters' side of the settings: --set and --list-parameters, through the host
// parameter interface, for any parameter of the list.

namespace noteweft
{

namespace PluginSettings
{
namespace
{
/** The unit a parameter shows after its numbers ("%" of "50.0%", " oct" of "1 oct"): what
    follows the leading number of its lowest value's text; empty when it shows bare numbers
    or named choices. */
juce::String unitOf(juce::AudioProcessorParameter& parameter)
{
    // For a lowest text of "0.0%", the leading number is "0.0" and the unit "%"; it is kept only
    // if the highest text, such as "100.0%", ends with it and what comes before it parses.
    const auto low = parameter.getText(0.0f, 64).trim();
    const auto number = low.initialSectionContainingOnly("0123456789.-+");
    const auto unit = low.substring(number.length());
    if (number.isEmpty() || unit.isEmpty() || !parseNumber(number) || unit.containsAnyOf("0123456789"))
        return {};
    const auto high = parameter.getText(1.0f, 64).trim();
    return high.endsWith(unit) && parseNumber(high.dropLastCharacters(unit.length())) ? unit : juce::String();
}

/** The text without the parameter's unit, when it ends with it (in any case). */
juce::String withoutUnit(const juce::String& text, const juce::String& unit)
{
    const auto trimmed = text.trim();
    // The unit is trimmed because a unit such as " oct" starts with a space; "2 OCT" with that
    // unit gives "2".
    if (unit.isNotEmpty() && trimmed.endsWithIgnoreCase(unit.trim()))
        return trimmed.dropLastCharacters(unit.trim().length()).trim();
    return trimmed;
}

/** The normalised value for VALUE, checked against the parameter's choices or range. A
    parameter that shows a unit takes VALUE with or without it. */
std::optional<float> normalisedValueFor(juce::AudioProcessorParameter& parameter, const juce::String& id,
                                        const juce::String& valueText, juce::String& error)
{
    const auto unit = unitOf(parameter);
    const auto value = withoutUnit(valueText, unit);
    const auto lowText = withoutUnit(parameter.getText(0.0f, 64), unit);
    const auto highText = withoutUnit(parameter.getText(1.0f, 64), unit);
    const auto low = parseNumber(lowText);
    const auto high = parseNumber(highText);

    if (!low || !high)
    {
        // A parameter with named choices: VALUE must be one of them.
        const float normalised = parameter.getValueForText(value);
        // Any text maps to some value, so turning the value back into text and comparing ignoring
        // case confirms the text names a real choice.
        if (parameter.getText(normalised, 64).equalsIgnoreCase(value))
            return normalised;
        juce::StringArray choices;
        const int steps = parameter.getNumSteps();
        // Choices are listed only for 2 to 64 steps, step i sitting at i/(steps-1); 3 steps give
        // 0, 0.5 and 1.
        for (int i = 0; i < steps && steps > 1 && steps <= 64; ++i)
            choices.addIfNotAlreadyThere(
                parameter.getText(static_cast<float>(i) / static_cast<float>(steps - 1), 64));
        error =
            id + " has no value '" + valueText + "'" +
            (choices.isEmpty() ? juce::String() : " (choose one of " + choices.joinIntoString(", ") + ")");
        return std::nullopt;
    }

    const auto number = parseNumber(value);
    if (!number)
    {
        error = id + " takes a number, not '" + valueText + "'";
        return std::nullopt;
    }
    // The text at 0 may show the larger number, so the bounds are ordered first.
    const double minimum = std::min(*low, *high);
    const double maximum = std::max(*low, *high);
    // A tolerance of a billionth of the range absorbs rounding in the displayed bounds; a range of
    // 0 to 100 accepts up to 100.0000001.
    const double tolerance = (maximum - minimum) * 1.0e-9;
    if (*number < minimum - tolerance || *number > maximum + tolerance)
    {
        error = id + " must be from " + juce::String(minimum) + " to " + juce::String(maximum) + ", not " +
                valueText;
        return std::nullopt;
    }
    // Passing the checked number back through the parameter's own text mapping yields its
    // normalised value, whatever curve or steps the parameter uses.
    return parameter.getValueForText(juce::String(*number));
}
} // namespace

std::optional<double> parseNumber(const juce::String& text)
{
    const auto trimmed = text.trim();
    // Filtering the characters first rejects texts strtod would read, such as "inf", "nan",
    // hexadecimal or leading spaces; requiring end at the terminator rejects "1-2", where strtod
    // stops at the minus.
    if (trimmed.isEmpty() || !trimmed.containsOnly("0123456789.-+eE"))
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(trimmed.toRawUTF8(), &end);
    if (end == nullptr || *end != '\0' || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const juce::StringArray& parameterIds()
{
    return testhost::pluginParameterIds();
}

bool applyParameters(RenderPlugin& plugin,
                     const std::vector<std::pair<juce::String, juce::String>>& parameters,
                     juce::String& error)
{
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> changes;
    for (const auto& [id, value] : parameters)
    {
        // An ID must be in the list and also found on the plug-in; either failure gives the same
        // message listing the valid IDs.
        auto* parameter = parameterIds().contains(id) ? plugin.findParameter(id) : nullptr;
        if (parameter == nullptr)
        {
            error =
                "unknown parameter '" + id + "' (the IDs are " + parameterIds().joinIntoString(", ") + ")";
            return false;
        }
        const auto normalised = normalisedValueFor(*parameter, id, value, error);
        if (!normalised)
            return false;
        changes.emplace_back(parameter, *normalised);
    }

    // Each change is wrapped in a begin and end gesture so it reaches the host as one edit.
    for (const auto& [parameter, normalised] : changes)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(normalised);
        parameter->endChangeGesture();
    }
    return true;
}

juce::String describeParameters(RenderPlugin& plugin)
{
    juce::StringArray texts;
    for (const auto& id : parameterIds())
        if (auto* parameter = plugin.findParameter(id))
            texts.add(id + "=" + parameter->getText(parameter->getValue(), 32));
    return texts.joinIntoString(" ");
}

juce::String listParameters(RenderPlugin& plugin)
{
    struct Row
    {
        juce::String id, name, defaultText, values;
    };
    std::vector<Row> rows;
    for (const auto& id : parameterIds())
    {
        auto* parameter = plugin.findParameter(id);
        if (parameter == nullptr)
            continue;
        const auto low = parameter->getText(0.0f, 64);
        const auto high = parameter->getText(1.0f, 64);
        const auto unit = unitOf(*parameter);
        juce::String values;
        if (parseNumber(withoutUnit(low, unit)) && parseNumber(withoutUnit(high, unit)))
        {
            values = low + " .. " + high;
        }
        else
        {
            juce::StringArray choices;
            const int steps = parameter->getNumSteps();
            for (int i = 0; i < steps && steps > 1 && steps <= 64; ++i)
                choices.addIfNotAlreadyThere(
                    parameter->getText(static_cast<float>(i) / static_cast<float>(steps - 1), 64));
            values = choices.joinIntoString(" ");
        }
        rows.push_back(
            {id, parameter->getName(15), parameter->getText(parameter->getDefaultValue(), 32), values});
    }

    // Defaults carry their unit ("0.0% of step"), so that column is as wide as its longest text.
    int defaultWidth = 9;
    for (const auto& row : rows)
        defaultWidth = juce::jmax(defaultWidth, row.defaultText.length() + 2);

    juce::String text;
    // Names are cut to 15 characters so at least one space remains in their 16-wide column.
    text << juce::String("ID").paddedRight(' ', 16) << juce::String("Name").paddedRight(' ', 16)
         << juce::String("Default").paddedRight(' ', defaultWidth) << "Values\n";
    for (const auto& row : rows)
        text << row.id.paddedRight(' ', 16) << row.name.paddedRight(' ', 16)
             << row.defaultText.paddedRight(' ', defaultWidth) << row.values << "\n";
    return text;
}
} // namespace PluginSettings
} // namespace noteweft
