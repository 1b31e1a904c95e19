// A profile's JSON text: Qt's layout and escaping, written straight as UTF-8.

#include "cli/ProfileJsonWriter.h"

#include "profile/GameTables.h"
#include "profile/Windows1252.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace cli {

namespace {

// Whether a byte goes into a JSON string as it is: all but the control bytes, '"' and '\'.
constexpr std::array<bool, 256> kPlainByte = [] {
    std::array<bool, 256> plain{};
    for (std::size_t c = 0; c < plain.size(); ++c)
        plain[c] = c >= 0x20 && c != '"' && c != '\\';
    return plain;
}();

// Appends `s` as a JSON string: in quotes, escaped as Qt escapes it.
void appendString(std::string &out, std::string_view s)
{
    out += '"';
    // Runs of bytes that need no escape go out whole.
    const char *at = s.data();
    const char *const end = at + s.size();
    while (at < end) {
        const char *run = at;
        while (at < end && kPlainByte[static_cast<unsigned char>(*at)])
            ++at;
        out.append(run, std::size_t(at - run));
        if (at == end)
            break;
        const auto c = static_cast<unsigned char>(*at++);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default: {
            constexpr char hex[] = "0123456789abcdef";
            const char code[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            out.append(code, sizeof code);
        }
        }
    }
    out += '"';
}

// JSON text as Qt's QJsonDocument writes it, and so as show has always printed it: strings
// escaped as Qt escapes them, numbers as plain integers; indented, each member on a line of its
// own, four spaces a level, an empty array or object still over two lines; compact, not a space.
// The caller gives the members of an object in the order they are to appear, and text in valid
// UTF-8 (the core's text is; a file's name is made so by unicodeText()), which goes out as it is
// but for the characters JSON escapes.
class JsonWriter
{
public:
    JsonWriter(std::string &out, JsonLayout layout, int level)
        : m_out(out), m_compact(layout == JsonLayout::Compact), m_level(level)
    {}

    // Where the value of a member of the outermost object goes, after its key and the members
    // before it: for writing one member's value into a copy of that object's other text.
    struct AtMemberValue
    {
    };
    JsonWriter(std::string &out, JsonLayout layout, int level, AtMemberValue)
        : JsonWriter(out, layout, level)
    {
        m_counts[0] = 1;
        m_depth = 1;
        m_keyed = true;
    }

    // What comes between two values of an array or an object, before the second one's indent.
    static std::string_view separator(JsonLayout layout)
    {
        return layout == JsonLayout::Compact ? "," : ",\n";
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // The next member of an object; its value follows.
    JsonWriter &key(std::string_view name)
    {
        string(name);
        m_out += m_compact ? ":" : ": ";
        m_keyed = true;
        return *this;
    }

    void string(std::string_view s)
    {
        next();
        appendString(m_out, s);
    }

    void number(unsigned n)
    {
        next();
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        m_out.append(digits, end);
    }

    void boolean(bool b)
    {
        next();
        m_out += b ? "true" : "false";
    }

    void null()
    {
        next();
        m_out += "null";
    }

    void stringOrNull(std::optional<std::string_view> s)
    {
        if (s)
            string(*s);
        else
            null();
    }

    void numberOrNull(std::optional<unsigned> n)
    {
        if (n)
            number(*n);
        else
            null();
    }

    // The next value of an array, as this writer wrote it before after another value of an
    // array at the same depth: the separator, the indent and the value's text.
    void element(std::string_view text)
    {
        if (m_counts[m_depth - 1]++ == 0)
            text.remove_prefix(m_compact ? 1 : 2); // the first value has no separator
        m_out.append(text);
    }

    // The value of the member whose key was just written, as this writer wrote it before after
    // a key at the same depth.
    void memberValue(std::string_view text)
    {
        m_keyed = false;
        m_out.append(text);
    }

    // A mark (a zero byte, which no JSON text holds) where a value goes, or in a new array
    // where its elements go, each with what comes before it after another element.
    void markValue()
    {
        next();
        m_out += '\0';
    }
    void markElements()
    {
        m_out += '\0';
        m_counts[m_depth - 1] = 1;
    }

private:
    // Before a value: the comma after the one before it, and its line. A member's value goes
    // on its key's line.
    void next()
    {
        if (m_keyed) {
            m_keyed = false;
            return;
        }
        if (m_depth == 0)
            return;
        if (m_counts[m_depth - 1]++ > 0)
            m_out += m_compact ? "," : ",\n";
        indent(m_level + m_depth);
    }

    void open(char bracket)
    {
        next();
        m_out += bracket;
        if (!m_compact)
            m_out += '\n';
        m_counts[m_depth++] = 0;
    }

    void close(char bracket)
    {
        if (m_counts[--m_depth] > 0 && !m_compact)
            m_out += '\n';
        indent(m_level + m_depth);
        m_out += bracket;
    }

    void indent(int level)
    {
        if (!m_compact)
            m_out.append(std::size_t(4 * level), ' ');
    }

    std::string &m_out;
    const bool m_compact;
    const int m_level;                // of the outermost object or array
    std::array<int, 8> m_counts = {}; // the values so far in each object or array still open
    int m_depth = 0;                  // how many are open
    bool m_keyed = false;             // a key was written, its value is next
};

// The level of a profile's object: an element of show --json's array, or a line of its own.
int objectLevel(JsonLayout layout)
{
    return layout == JsonLayout::Indented ? 1 : 0;
}

// A kind of one field holding `value`: the value, the game's name of it, and for a mission its
// chapter and its place in it.
void oneToJson(JsonWriter &json, const FieldKindNames &kind, veltrix::Field field, unsigned value)
{
    const auto name = veltrix::valueName(field, value);
    json.beginObject();
    if (veltrix::countsMissions(kind.kind)) {
        json.key("chapter").numberOrNull(name ? std::optional(veltrix::chapterOfMission(value))
                                              : std::nullopt);
        json.key("mission").numberOrNull(name ? std::optional(veltrix::placeInChapter(value))
                                              : std::nullopt);
    }
    json.key("name").stringOrNull(name);
    json.key("value").number(value);
    json.endObject();
}

// One field of a kind of many holding `value`, as an element of its array.
void manyToJson(JsonWriter &json, veltrix::Field field, unsigned value)
{
    const unsigned i = field.index;
    const auto orNull = [](std::string_view s) {
        return s.empty() ? std::nullopt : std::optional(s);
    };
    json.beginObject();
    switch (field.kind) {
    case veltrix::FieldKind::Medal:
        json.key("chapter").number(veltrix::chapterOfMission(i));
        json.key("medal").string(veltrix::valueText(field, value));
        json.key("mission").number(veltrix::placeInChapter(i));
        json.key("name").string(*veltrix::missionName(i));
        json.key("number").number(i);
        break;
    case veltrix::FieldKind::Passcode: {
        const auto parts = veltrix::passcodeParts(i);
        json.key("description").stringOrNull(orNull(parts->description));
        json.key("entered").boolean(value != 0);
        json.key("number").number(i + 1);
        json.key("word").stringOrNull(orNull(parts->word));
        break;
    }
    case veltrix::FieldKind::Item:
        json.key("key").string(veltrix::ItemKeys[i]);
        json.key("kind").string(veltrix::isInsignia(i) ? "insignia" : "upgrade");
        json.key("name").string(veltrix::fieldName(field));
        json.key("owned").boolean(value != 0);
        break;
    case veltrix::FieldKind::Rank:
    case veltrix::FieldKind::HighestMission:
        break;
    }
    json.endObject();
}

} // namespace

ProfileJsonWriter::ProfileJsonWriter(JsonLayout layout) : m_layout(layout)
{
    m_members = {
        {"format", Member::Format}, {"version", Member::Version}, {"file", Member::File},
        {"name", Member::Name},     {"doubts", Member::Doubts},
    };
    for (const FieldKindNames &kind : kFieldKindNames)
        m_members.push_back({kind.jsonKey, Member::Fields, &kind, veltrix::fieldsOf(kind.kind)});
    // In alphabetical order of their keys, as they have always come out.
    std::sort(m_members.begin(), m_members.end(),
              [](const MemberOf &a, const MemberOf &b) { return a.key < b.key; });
    for (std::size_t place = 0; place < veltrix::kFieldCount; ++place)
        m_firstText[place + 1] =
            m_firstText[place] + veltrix::fieldBits(veltrix::editableFields()[place]).mask + 1u;
    m_fieldTexts.resize(m_firstText.back());

    // The object as the writer writes it, a mark where each value that differs between
    // profiles goes; the pieces between the marks are what every object holds.
    std::string text;
    JsonWriter json(text, m_layout, objectLevel(m_layout));
    json.beginObject();
    for (const MemberOf &member : m_members) {
        json.key(member.key);
        switch (member.member) {
        case Member::Format:
            json.string("veltrix-profile");
            continue;
        case Member::Version:
            json.number(unsigned(kJsonFormatVersion));
            continue;
        case Member::Fields:
            if (!member.kind->allOption.empty()) {
                json.beginArray();
                json.markElements();
                json.endArray();
                break;
            }
            [[fallthrough]];
        case Member::File:
        case Member::Name:
        case Member::Doubts:
            json.markValue();
            break;
        }
        m_slots.push_back(&member);
    }
    json.endObject();
    for (std::size_t from = 0;;) {
        const std::size_t mark = text.find('\0', from);
        m_pieces.push_back(text.substr(from, mark - from));
        if (mark == std::string::npos)
            break;
        from = mark + 1;
    }
}

const std::string &ProfileJsonWriter::makeFieldText(std::size_t place, unsigned value,
                                                    std::string &text)
{
    // Written by the writer itself, where the text goes: after a key at the depth of the
    // profile's members, or after another element at the depth of their arrays' elements.
    const veltrix::Field field = veltrix::editableFields()[place];
    const FieldKindNames &kind = namesOf(field.kind);
    std::string scratch;
    JsonWriter json(scratch, m_layout, objectLevel(m_layout));
    json.beginObject();
    json.key(kind.jsonKey);
    std::size_t from = scratch.size();
    if (kind.allOption.empty()) {
        oneToJson(json, kind, field, value);
    } else {
        json.beginArray();
        json.null();
        from = scratch.size();
        manyToJson(json, field, value);
    }
    text = scratch.substr(from);
    return text;
}

void ProfileJsonWriter::append(std::string &out, std::string_view file,
                               const veltrix::PlayerProfile &p,
                               const std::vector<std::string> &doubts)
{
    const auto text = [&](const veltrix::Field &field) -> const std::string & {
        return fieldText(std::size_t(&field - veltrix::editableFields().data()),
                         veltrix::fieldValue(p, field));
    };
    out += m_pieces.front();
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        const MemberOf &member = *m_slots[i];
        switch (member.member) {
        case Member::File:
            appendString(out, file);
            break;
        case Member::Name:
            appendString(out, veltrix::pilotNameText(p));
            break;
        case Member::Doubts: {
            JsonWriter json(out, m_layout, objectLevel(m_layout), JsonWriter::AtMemberValue{});
            json.beginArray();
            for (const std::string &doubt : doubts)
                json.string(doubt);
            json.endArray();
            break;
        }
        case Member::Fields:
            if (member.kind->allOption.empty()) {
                out += text(member.fields.front());
                break;
            }
            // The first element has no separator before it.
            out.append(std::string_view(text(member.fields.front()))
                           .substr(JsonWriter::separator(m_layout).size()));
            for (const veltrix::Field &field : member.fields.subspan(1))
                out += text(field);
            break;
        case Member::Format:
        case Member::Version:
            break;
        }
        out += m_pieces[i + 1];
    }
}

} // namespace cli
