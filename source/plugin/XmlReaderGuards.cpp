#include "plugin/XmlReaderGuards.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>

namespace noteweft
{

namespace
{
/** Whether the bytes, up to the first zero byte or `length`, are well-formed UTF-8: no
    sequence cut short, no overlong form, no surrogate, nothing above U+10FFFF. The
    framework's own check lets overlong forms through, and its strings then copy more bytes
    than they counted. */
bool isWellFormedUtf8(const char* text, int length)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    int i = 0;
    const auto continuation = [&](int at, unsigned char low = 0x80, unsigned char high = 0xbf)
    { return at < length && bytes[at] >= low && bytes[at] <= high; };
    while (i < length && bytes[i] != 0)
    {
        const auto lead = bytes[i];
        int size = 0;
        if (lead < 0x80)
            size = 1;
        else if (lead >= 0xc2 && lead <= 0xdf)
            size = continuation(i + 1) ? 2 : 0;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            const unsigned char low = lead == 0xe0 ? 0xa0 : 0x80;
            const unsigned char high = lead == 0xed ? 0x9f : 0xbf;
            size = continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            const unsigned char low = lead == 0xf0 ? 0x90 : 0x80;
            const unsigned char high = lead == 0xf4 ? 0x8f : 0xbf;
            size = continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
        }
        if (size == 0)
            return false;
        i += size;
    }
    return true;
}

// The framework's mark of a saved XML document (copyXmlToBinary).
constexpr juce::uint32 magicXmlNumber = 0x21324356;

/** The XML text inside the framework's binary envelope, read as
    AudioProcessor::getXmlFromBinary reads it: nothing for 8 bytes or fewer, another magic
    number or a length of zero or less; otherwise the shorter of the stated length and the
    bytes present, when they are valid UTF-8. */
std::optional<juce::String> unwrapBlock(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt(data) != magicXmlNumber)
        return std::nullopt;
    const auto stringLength =
        static_cast<int>(juce::ByteOrder::littleEndianInt(juce::addBytesToPointer(data, 4)));
    if (stringLength <= 0)
        return std::nullopt;
    // The framework's text and XML code reads and writes past the end of text that is not
    // well-formed UTF-8; such text is no XML document anyway.
    const auto* text = static_cast<const char*>(data) + 8;
    const auto length = juce::jmin(sizeInBytes - 8, stringLength);
    if (!isWellFormedUtf8(text, length))
        return std::nullopt;
    return juce::String::fromUTF8(text, length);
}

/** Every "&" must start one of XML's five predefined entities or a complete character
    reference (decimal digits, or x and hexadecimal digits, then ";"); a document without a
    DOCTYPE defines no others. The framework's XML reader reads past the end of the text after
    a character reference cut short ("&#x" at the end), and parses the name of an unknown
    entity as if it were content, which also reads past the end when that name starts with
    "<". */
bool referencesAreWellFormed(const juce::String& text)
{
    static const char* const predefined[] = {"amp;", "lt;", "gt;", "quot;", "apos;"};
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        if (p.getAndAdvance() != '&')
            continue;
        if (std::any_of(std::begin(predefined), std::end(predefined),
                        [&](const char* name) {
                            return p.compareUpTo(juce::CharPointer_ASCII(name), int(std::strlen(name))) == 0;
                        }))
            continue;
        if (*p != '#')
            return false;

        auto digits = p + 1;
        const bool hexadecimal = *digits == 'x' || *digits == 'X';
        if (hexadecimal)
            ++digits;
        const auto firstDigit = digits;
        while (hexadecimal ? juce::CharacterFunctions::getHexDigitValue(*digits) >= 0 : digits.isDigit())
            ++digits;
        if (digits == firstDigit || *digits != ';')
            return false;
    }
    return true;
}

/** True when the number has an exponent of ten significant digits or more. */
bool hasOverlongExponent(const juce::String& text)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (c != 'e' && c != 'E')
            continue;
        auto digits = p;
        if (*digits == '+' || *digits == '-')
            ++digits;
        while (*digits == '0')
            ++digits;
        int count = 0;
        while (digits.isDigit())
        {
            ++digits;
            if (++count >= 10)
                return true;
        }
    }
    return false;
}

/** The framework's XML reader never returns from a processing instruction ("<?...?>")
    followed by text inside an element, and a DOCTYPE can bring such content in through an
    entity. This plug-in writes neither (only the XML declaration at the start), so a
    document that has one is treated as unreadable instead of hanging the host. */
bool isSafeToParse(const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWith("<?xml"))
    {
        const auto endOfDeclaration = rest.indexOf("?>");
        if (endOfDeclaration < 0)
            return false;
        rest = rest.substring(endOfDeclaration + 2);
    }
    return !rest.contains("<?") && !rest.containsIgnoreCase("<!DOCTYPE") && referencesAreWellFormed(rest);
}

enum class Shape
{
    readable,
    nestedTooDeeply,
    malformed
};

/** Checks the document's markup, without recursion, against the plain XML this program
    writes: an optional declaration and comments, then one element whose start tags are a
    name and quoted attributes, and whose content is text, comments, CDATA and elements,
    each closed by "</name>". The framework's reader recurses once per element level, and a
    document some thousands of levels deep overflows the stack; this scan counts the levels
    as that reader would open them, which is only certain for markup this plain, so anything
    else is refused as well. What follows the root element the reader ignores, and so does
    this scan. */
Shape shapeOf(const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + text.getNumBytesAsUTF8();
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    const auto isNameCharacter = [](char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == ':' || c == '.';
    };
    const auto at = [&](const char* marker)
    {
        const auto length = std::strlen(marker);
        return std::size_t(end - p) >= length && std::memcmp(p, marker, length) == 0;
    };
    const auto skipPast = [&](const char* marker)
    {
        const auto found = std::search(p, end, marker, marker + std::strlen(marker));
        p = found == end ? end : found + std::strlen(marker);
        return found != end;
    };
    const auto skipBlanks = [&]
    {
        const auto* start = p;
        while (p < end && isBlank(*p))
            ++p;
        return p != start;
    };
    const auto skipName = [&]
    {
        const auto* start = p;
        while (p < end && isNameCharacter(*p))
            ++p;
        return p != start;
    };

    int depth = 0;
    // A start tag, from just after its "<"; its element is open after it unless it is empty.
    const auto readStartTag = [&]
    {
        if (!skipName())
            return Shape::malformed;
        if (++depth > XmlReaderGuards::deepestNesting)
            return Shape::nestedTooDeeply;
        for (;;)
        {
            const bool blankBefore = skipBlanks();
            if (at("/>") || at(">"))
            {
                if (*p == '/')
                    --depth;
                p += *p == '/' ? 2 : 1;
                return Shape::readable;
            }
            if (!blankBefore || !skipName())
                return Shape::malformed;
            skipBlanks();
            if (!at("="))
                return Shape::malformed;
            ++p;
            skipBlanks();
            if (!at("\"") && !at("'"))
                return Shape::malformed;
            const char quote = *p++;
            p = std::find(p, end, quote);
            if (p == end)
                return Shape::malformed;
            ++p;
        }
    };

    skipBlanks();
    if (at("<?xml") && !skipPast("?>"))
        return Shape::malformed;
    while (skipBlanks(), at("<!--"))
        if (!skipPast("-->"))
            return Shape::malformed;
    if (!at("<"))
        return Shape::malformed;
    ++p;
    if (const auto root = readStartTag(); root != Shape::readable)
        return root;

    while (depth > 0)
    {
        p = std::find(p, end, '<'); // text: its references are checked before
        if (p == end)
            return Shape::malformed;
        if (at("<!--") || at("<![CDATA["))
        {
            if (!skipPast(at("<!--") ? "-->" : "]]>"))
                return Shape::malformed;
            continue;
        }
        ++p;
        if (at("/"))
        {
            ++p;
            if (!skipName() || (skipBlanks(), !at(">")))
                return Shape::malformed;
            ++p;
            --depth;
            continue;
        }
        if (const auto element = readStartTag(); element != Shape::readable)
            return element;
    }
    return Shape::readable;
}

/** The parameter tree's values are read with the framework's number reader, which counts an
    exponent in an int (it overflows from the tenth significant digit on, "1e6666666666") and
    reads "nan" and "inf" as numbers that no parameter can hold and that the tree cannot write
    back. The plug-in writes plain decimals, so a document with such a "value" is unreadable. */
bool hasUnreadableValue(const juce::XmlElement& element)
{
    if (element.hasAttribute("value"))
    {
        const auto text = element.getStringAttribute("value");
        if (hasOverlongExponent(text) || !std::isfinite(text.getDoubleValue()))
            return true;
    }
    for (auto* child : element.getChildIterator())
        if (hasUnreadableValue(*child))
            return true;
    return false;
}

/** An element that names an attribute twice is not well-formed XML, and the framework reads
    it inconsistently: the parameter takes the first value, while the parameter tree keeps
    both and a later save brings back another. Such a document is treated as unreadable. */
bool hasRepeatedAttribute(const juce::XmlElement& element)
{
    const int count = element.getNumAttributes();
    for (int i = 1; i < count; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName(i) == element.getAttributeName(j))
                return true;
    for (auto* child : element.getChildIterator())
        if (hasRepeatedAttribute(*child))
            return true;
    return false;
}

} // namespace

namespace XmlReaderGuards
{
std::unique_ptr<juce::XmlElement> readBlock(const void* data, int sizeInBytes, juce::String* whyRefused)
{
    const auto refuse = [whyRefused](const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (whyRefused != nullptr)
            *whyRefused = reason;
        return nullptr;
    };
    const auto notWellFormed = "not a well-formed XML document";

    const auto text = unwrapBlock(data, sizeInBytes);
    if (!text || !isSafeToParse(*text))
        return refuse(notWellFormed);
    switch (shapeOf(*text))
    {
    case Shape::nestedTooDeeply:
        return refuse(nestedTooDeeply);
    case Shape::malformed:
        return refuse(notWellFormed);
    case Shape::readable:
        break;
    }
    auto document = juce::parseXML(*text);
    if (document == nullptr || hasRepeatedAttribute(*document) || hasUnreadableValue(*document))
        return refuse(notWellFormed);
    return document;
}

std::unique_ptr<juce::XmlElement> readFileBytes(const juce::MemoryBlock& bytes, juce::String* whyRefused)
{
    // Wrapped as the framework wraps a saved document, text and closing zero.
    juce::MemoryOutputStream block;
    block.writeInt(static_cast<int>(magicXmlNumber));
    block.writeInt(static_cast<int>(bytes.getSize()) + 1);
    block.write(bytes.getData(), bytes.getSize());
    block.writeByte(0);
    return readBlock(block.getData(), static_cast<int>(block.getDataSize()), whyRefused);
}

int depthOf(const juce::XmlElement& element)
{
    int deepest = 0;
    for (const auto* child : element.getChildIterator())
        deepest = std::max(deepest, depthOf(*child));
    return 1 + deepest;
}
} // namespace XmlReaderGuards
} // namespace noteweft
