#include "imaging/XmpLocation.h"

#include "imaging/LocationProperties.h"

#include <string_view>
#include <vector>

namespace pf::imaging {

namespace {

bool isNameByte(char c)
{
    const unsigned char byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || byte >= 0x80;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A namespace declaration ("xmlns:exif") is no property, whatever its prefix.
bool isPositionName(std::string_view name)
{
    return !name.empty() && !name.starts_with("xmlns") && isLocationPropertyKey(name);
}

std::size_t nameEnd(std::string_view text, std::size_t at)
{
    while (at < text.size() && isNameByte(text[at]))
        ++at;
    return at;
}

// One piece of markup, from its '<' to just behind its '>'.
struct Tag {
    enum class Kind { Start, End, Empty, Other };
    Kind kind = Kind::Other;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string_view name;
};

// The next markup at or after from; nullopt when there is none, or when the
// one found does not end (the rest is no XML this reads).
std::optional<Tag> nextTag(std::string_view text, std::size_t from)
{
    const std::size_t begin = text.find('<', from);
    if (begin == std::string_view::npos)
        return std::nullopt;
    const std::string_view rest = text.substr(begin);
    const auto until = [&](std::string_view close) -> std::optional<Tag> {
        const std::size_t at = text.find(close, begin + 1);
        if (at == std::string_view::npos)
            return std::nullopt;
        return Tag{Tag::Kind::Other, begin, at + close.size(), {}};
    };
    if (rest.starts_with("<!--"))
        return until("-->");
    if (rest.starts_with("<![CDATA["))
        return until("]]>");
    if (rest.starts_with("<?"))
        return until("?>");
    if (rest.starts_with("<!"))
        return until(">");
    if (rest.starts_with("</")) {
        const std::size_t end = nameEnd(text, begin + 2);
        const std::size_t close = text.find('>', end);
        if (close == std::string_view::npos)
            return std::nullopt;
        return Tag{Tag::Kind::End, begin, close + 1, text.substr(begin + 2, end - begin - 2)};
    }
    const std::size_t end = nameEnd(text, begin + 1);
    Tag tag{Tag::Kind::Start, begin, 0, text.substr(begin + 1, end - begin - 1)};
    // Attribute values may hold '>'; only a '>' outside quotes ends the tag.
    char quote = 0;
    for (std::size_t at = end; at < text.size(); ++at) {
        const char c = text[at];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            tag.end = at + 1;
            if (text[at - 1] == '/')
                tag.kind = Tag::Kind::Empty;
            return tag;
        }
    }
    return std::nullopt;
}

// Just behind the end tag that closes the element whose start tag ends at
// from; npos when the packet ends first.
std::size_t elementEnd(std::string_view text, std::size_t from)
{
    int depth = 1;
    std::size_t at = from;
    while (const std::optional<Tag> tag = nextTag(text, at)) {
        if (tag->kind == Tag::Kind::Start)
            ++depth;
        else if (tag->kind == Tag::Kind::End && --depth == 0)
            return tag->end;
        at = tag->end;
    }
    return std::string_view::npos;
}

void blank(std::span<std::uint8_t> packet, std::size_t begin, std::size_t end)
{
    for (std::size_t at = begin; at < end; ++at)
        if (packet[at] != '\n' && packet[at] != '\r')
            packet[at] = ' ';
}

// Calls visit(name, begin, end) for each attribute of a start tag, with
// [begin, end) its name, '=' and quoted value; stops at the first thing that
// is no attribute.
template <typename Visit> void forEachAttribute(std::string_view text, const Tag& tag, Visit visit)
{
    std::size_t at = tag.begin + 1 + tag.name.size();
    while (at < tag.end) {
        while (at < tag.end && isSpace(text[at]))
            ++at;
        const std::size_t begin = at;
        const std::size_t end = nameEnd(text, at);
        if (end == begin)
            return; // '/' or '>'
        at = end;
        while (at < tag.end && isSpace(text[at]))
            ++at;
        if (at >= tag.end || text[at] != '=')
            return;
        ++at;
        while (at < tag.end && isSpace(text[at]))
            ++at;
        if (at >= tag.end || (text[at] != '"' && text[at] != '\''))
            return;
        const std::size_t close = text.find(text[at], at + 1);
        if (close == std::string_view::npos || close >= tag.end)
            return;
        at = close + 1;
        visit(text.substr(begin, end - begin), begin, at);
    }
}

std::string_view localName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Whether an element may go once its content has gone: a structure, an
// array or an array item holds nothing else when it holds only blanks and
// no property as an attribute. The description, the RDF element and the
// packet's own element stay.
bool goesWhenEmptied(std::string_view text, const Tag& tag)
{
    const std::string_view name = localName(tag.name);
    if (name == "Description" || name == "RDF" || name == "xmpmeta" || name == "xapmeta")
        return false;
    bool onlyForm = true;
    forEachAttribute(text, tag, [&](std::string_view attribute, std::size_t, std::size_t) {
        if (!attribute.starts_with("xmlns") && attribute != "rdf:parseType" &&
            attribute != "xml:lang")
            onlyForm = false;
    });
    return onlyForm;
}

bool onlyBlanks(std::string_view text)
{
    for (const char c : text)
        if (!isSpace(c))
            return false;
    return true;
}

// An element whose start tag has been read, while its content is.
struct OpenElement {
    Tag start;
    bool lostContent = false; // a position inside it was blanked
};

} // namespace

bool blankXmpLocation(std::span<std::uint8_t> packet)
{
    const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    bool blanked = false;
    // Once an element ran to the end of the packet unclosed, later ones are
    // not looked for to the end again: that would take time with the square
    // of a damaged packet's length.
    bool unclosed = false;
    std::vector<OpenElement> open;
    const auto lostContent = [&] {
        blanked = true;
        if (!open.empty())
            open.back().lostContent = true;
    };
    std::size_t at = 0;
    while (const std::optional<Tag> tag = nextTag(text, at)) {
        at = tag->end;
        if (tag->kind == Tag::Kind::End) {
            if (open.empty() || open.back().start.name != tag->name)
                continue; // not well-formed: the check afterwards judges it
            const OpenElement element = open.back();
            open.pop_back();
            // A structure left empty goes as well, so that no reader takes
            // its blanks for a value.
            if (element.lostContent &&
                onlyBlanks(text.substr(element.start.end, tag->begin - element.start.end)) &&
                goesWhenEmptied(text, element.start)) {
                blank(packet, element.start.begin, tag->end);
                lostContent();
            }
            continue;
        }
        if (tag->kind != Tag::Kind::Start && tag->kind != Tag::Kind::Empty)
            continue;
        if (!isPositionName(tag->name)) {
            forEachAttribute(text, *tag,
                             [&](std::string_view name, std::size_t begin, std::size_t end) {
                                 if (isPositionName(name)) {
                                     blank(packet, begin, end);
                                     blanked = true;
                                 }
                             });
            if (tag->kind == Tag::Kind::Start)
                open.push_back({*tag, false});
            continue;
        }
        // The element and all it holds; a start tag that is never closed
        // goes alone, and the check afterwards judges what is left.
        std::size_t end = tag->end;
        if (tag->kind == Tag::Kind::Start && !unclosed) {
            const std::size_t close = elementEnd(text, tag->end);
            if (close != std::string_view::npos)
                end = close;
            else
                unclosed = true;
        }
        blank(packet, tag->begin, end);
        lostContent();
        at = end;
    }
    return blanked;
}

std::optional<std::string> xmpLocation(std::span<const std::uint8_t> packet)
{
    const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '<') {
            // An element, or the end of one.
            const std::size_t begin = at + 1 < text.size() && text[at + 1] == '/' ? at + 2 : at + 1;
            const std::string_view name = text.substr(begin, nameEnd(text, begin) - begin);
            if (isPositionName(name))
                return std::string(name);
        } else if (text[at] == '=') {
            // An attribute: a qualified name in front, a quote behind.
            std::size_t after = at + 1;
            while (after < text.size() && isSpace(text[after]))
                ++after;
            if (after >= text.size() || (text[after] != '"' && text[after] != '\''))
                continue;
            std::size_t end = at;
            while (end > 0 && isSpace(text[end - 1]))
                --end;
            std::size_t begin = end;
            while (begin > 0 && isNameByte(text[begin - 1]))
                --begin;
            const std::string_view name = text.substr(begin, end - begin);
            if (name.find(':') != std::string_view::npos && isPositionName(name))
                return std::string(name);
        }
    }
    return std::nullopt;
}

} // namespace pf::imaging
