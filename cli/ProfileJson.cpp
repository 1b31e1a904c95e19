// A profile as JSON and its fields taken back from JSON, every value checked as the game would.

#include "cli/ProfileJson.h"

#include "cli/ProfileWords.h"
#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/Windows1252.h"

#include <QJsonArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <span>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

using Error = std::optional<QString>;

Error unknownKeys(const QJsonObject &object, std::initializer_list<QLatin1StringView> known,
                  const QString &where)
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        if (std::none_of(known.begin(), known.end(), [&](QLatin1StringView k) { return key == k; }))
            return u"unknown key \"%1\""_s.arg(where.isEmpty() ? key : where + u'.' + key);
    }
    return std::nullopt;
}

// A whole number 0 to 255; nothing for a field that is missing or null.
Error takeNumber(const QJsonObject &object, QLatin1StringView key, const QString &where,
                 std::optional<unsigned> &number)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    const double d = value.toDouble(-1);
    // The range first: a double beyond int's range has no int to compare with (1e300).
    if (!value.isDouble() || !(d >= 0 && d <= 255) || d != std::trunc(d))
        return u"%1.%2 must be a whole number from 0 to 255"_s.arg(where, key);
    number = unsigned(d);
    return std::nullopt;
}

Error takeObject(const QJsonValue &value, const QString &where, QJsonObject &object)
{
    if (!value.isObject())
        return u"%1 must be an object"_s.arg(where);
    object = value.toObject();
    return std::nullopt;
}

Error takeArray(const QJsonValue &value, const QString &where, QJsonArray &array)
{
    if (!value.isArray())
        return u"%1 must be an array"_s.arg(where);
    array = value.toArray();
    return std::nullopt;
}

// The mission a medal or the highest mission names: by its number, or by chapter and mission
// counted from 1; when both are given they must agree.
Error takeMission(const QJsonObject &object, QLatin1StringView numberKey, const QString &where,
                  std::optional<unsigned> &mission)
{
    std::optional<unsigned> number, chapter, inChapter;
    if (auto e = takeNumber(object, numberKey, where, number))
        return e;
    if (auto e = takeNumber(object, "chapter"_L1, where, chapter))
        return e;
    if (auto e = takeNumber(object, "mission"_L1, where, inChapter))
        return e;
    if (chapter.has_value() != inChapter.has_value())
        return u"%1 needs both \"chapter\" and \"mission\", or neither"_s.arg(where);
    if (chapter) {
        const veltrix::FieldLookup medal = veltrix::medalField(*chapter, *inChapter);
        if (!medal.field)
            return u"%1: "_s.arg(where) + QString::fromStdString(medal.error);
        const unsigned k = medal.field->index;
        if (number && *number != k)
            return u"%1: %2 %3 is not chapter %4 mission %5 (that is %2 %6); give one of them, "
                   u"or both alike"_s.arg(where, numberKey)
                       .arg(*number)
                       .arg(*chapter)
                       .arg(*inChapter)
                       .arg(k);
        number = k;
    }
    mission = number;
    return std::nullopt;
}

// Sets one field through the game's check; a refusal becomes the JSON's error.
// The fields that the JSON being applied names, when its caller asked for them.
std::vector<veltrix::Field> *namedFields = nullptr;

Error set(veltrix::PlayerProfile &p, veltrix::Field field, unsigned value,
          const QString &where = {})
{
    if (auto e = veltrix::setFieldValue(p, field, value))
        return (where.isEmpty() ? QString() : where + u": "_s) + QString::fromStdString(*e);
    if (namedFields)
        namedFields->push_back(field);
    return std::nullopt;
}

QString key(std::string_view s)
{
    return QLatin1StringView(s.data(), qsizetype(s.size()));
}

// JSON text as Qt's QJsonDocument writes it, and so as show has always printed it: strings
// escaped as Qt escapes them, numbers as plain integers; indented, each member on a line of its
// own, four spaces a level, an empty array or object still over two lines; compact, not a space.
// The caller gives the members of an object in the order they are to appear, and text in valid
// UTF-8 (the core's text is; a file's name is made so by unicodeOnly()), which goes out as it is
// but for the characters JSON escapes.
class JsonWriter
{
public:
    JsonWriter(std::string &out, JsonLayout layout, int level)
        : m_out(out), m_compact(layout == JsonLayout::Compact), m_level(level)
    {}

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
        m_out += '"';
        std::size_t done = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            m_out.append(s, done, i - done);
            m_out += escaped(c);
            done = i + 1;
        }
        m_out.append(s, done);
        m_out += '"';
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

private:
    static std::string escaped(unsigned char c)
    {
        switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default: {
            constexpr char hex[] = "0123456789abcdef";
            return {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        }
        }
    }

    // Before a value: the comma after the one before it, and its line. A member's value goes
    // on its key's line.
    void next()
    {
        if (m_keyed) {
            m_keyed = false;
            return;
        }
        if (m_counts.empty())
            return;
        if (m_counts.back()++ > 0)
            m_out += m_compact ? "," : ",\n";
        indent(m_level + int(m_counts.size()));
    }

    void open(char bracket)
    {
        next();
        m_out += bracket;
        if (!m_compact)
            m_out += '\n';
        m_counts.push_back(0);
    }

    void close(char bracket)
    {
        if (m_counts.back() > 0 && !m_compact)
            m_out += '\n';
        m_counts.pop_back();
        indent(m_level + int(m_counts.size()));
        m_out += bracket;
    }

    void indent(int level)
    {
        if (!m_compact)
            m_out.append(std::size_t(4 * level), ' ');
    }

    std::string &m_out;
    const bool m_compact;
    const int m_level;         // of the outermost object or array
    std::vector<int> m_counts; // the values so far in each object or array still open
    bool m_keyed = false;      // a key was written, its value is next
};

// A kind of one field: its value, the game's name of it, and for a mission its chapter and
// its place in it.
void oneToJson(JsonWriter &json, const veltrix::FieldKindNames &kind, veltrix::Field field,
               const veltrix::PlayerProfile &p)
{
    const unsigned value = veltrix::fieldValue(p, field);
    const auto name = veltrix::valueName(field, value);
    json.beginObject();
    if (kind.countsMissions) {
        json.key("chapter").numberOrNull(name ? std::optional(veltrix::chapterOfMission(value))
                                              : std::nullopt);
        json.key("mission").numberOrNull(name ? std::optional(veltrix::placeInChapter(value))
                                              : std::nullopt);
    }
    json.key("name").stringOrNull(name);
    json.key("value").number(value);
    json.endObject();
}

// One field of a kind of many, as an element of its array.
void manyToJson(JsonWriter &json, veltrix::Field field, const veltrix::PlayerProfile &p)
{
    const unsigned i = field.index, value = veltrix::fieldValue(p, field);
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

// A kind of one field from its object: the value by its number, or by the game's name of it
// (a mission also by chapter and mission); when both are given they must agree.
Error oneFromJson(const veltrix::FieldKindNames &kind, const QJsonValue &json,
                  veltrix::PlayerProfile &p)
{
    const QString where = key(kind.jsonKey);
    const veltrix::Field field = veltrix::fieldsOf(kind.kind).front();
    QJsonObject object;
    if (auto e = takeObject(json, where, object))
        return e;
    std::optional<unsigned> value;
    if (kind.countsMissions) {
        if (auto e =
                unknownKeys(object, {"value"_L1, "chapter"_L1, "mission"_L1, "name"_L1}, where))
            return e;
        if (auto e = takeMission(object, "value"_L1, where, value))
            return e;
    } else {
        if (auto e = unknownKeys(object, {"value"_L1, "name"_L1}, where))
            return e;
        if (auto e = takeNumber(object, "value"_L1, where, value))
            return e;
        const QJsonValue name = object.value(u"name"_s);
        if (!name.isUndefined() && !name.isNull()) {
            if (!name.isString())
                return u"%1.name must be text"_s.arg(where);
            const auto named = valueFromText(field, name.toString());
            if (!named || !veltrix::valueName(field, *named))
                return u"%1.name \"%2\" is not a %3 of the game"_s.arg(where, name.toString(),
                                                                       text(kind.option));
            if (value && *value != *named)
                return u"%1.value %2 is not %1.name \"%3\" (that is %4 %5); give one of "
                       u"them, or both alike"_s.arg(where)
                           .arg(*value)
                           .arg(name.toString(), text(kind.option))
                           .arg(*named);
            value = named;
        }
    }
    if (value)
        return set(p, field, *value);
    return std::nullopt;
}

// One element of a kind of many's array: which field it is, and its value.
Error manyFromJson(veltrix::FieldKind kind, const QJsonObject &o, const QString &where,
                   veltrix::PlayerProfile &p)
{
    switch (kind) {
    case veltrix::FieldKind::Medal: {
        if (auto e = unknownKeys(
                o, {"number"_L1, "chapter"_L1, "mission"_L1, "name"_L1, "medal"_L1}, where))
            return e;
        std::optional<unsigned> k;
        if (auto e = takeMission(o, "number"_L1, where, k))
            return e;
        if (!k || *k >= veltrix::fieldsOf(kind).size())
            return u"%1 must name chapter 1 to 4 and mission 1 to 5"_s.arg(where);
        const veltrix::Field field = veltrix::fieldsOf(kind)[*k];
        const auto level =
            veltrix::valueOfName(field, o.value(u"medal"_s).toString().toStdString());
        if (!level)
            return u"%1: a medal is none, bronze, silver or gold"_s.arg(where);
        return set(p, field, *level, where);
    }
    case veltrix::FieldKind::Passcode: {
        if (auto e =
                unknownKeys(o, {"number"_L1, "word"_L1, "description"_L1, "entered"_L1}, where))
            return e;
        std::optional<unsigned> number;
        if (auto e = takeNumber(o, "number"_L1, where, number))
            return e;
        if (!number)
            return u"%1 needs a \"number\""_s.arg(where);
        const veltrix::FieldLookup passcode = veltrix::passcodeField(*number);
        if (!passcode.field)
            return u"%1: "_s.arg(where) + QString::fromStdString(passcode.error);
        if (!o.value(u"entered"_s).isBool())
            return u"%1 needs \"entered\": true or false"_s.arg(where);
        return set(p, *passcode.field, o.value(u"entered"_s).toBool(), where);
    }
    case veltrix::FieldKind::Item: {
        if (auto e = unknownKeys(o, {"key"_L1, "name"_L1, "kind"_L1, "owned"_L1}, where))
            return e;
        const veltrix::FieldLookup flag =
            veltrix::itemField(o.value(u"key"_s).toString().toStdString());
        if (!flag.field)
            return u"%1: "_s.arg(where) + QString::fromStdString(flag.error);
        if (!o.value(u"owned"_s).isBool())
            return u"%1 needs \"owned\": true or false"_s.arg(where);
        return set(p, *flag.field, o.value(u"owned"_s).toBool(), where);
    }
    case veltrix::FieldKind::Rank:
    case veltrix::FieldKind::HighestMission:
        break;
    }
    return std::nullopt;
}

} // namespace

void appendJson(std::string &out, std::string_view file, const veltrix::PlayerProfile &p,
                JsonLayout layout)
{
    // The members in alphabetical order of their keys, as they have always come out.
    using Member = std::pair<std::string_view, std::function<void(JsonWriter &)>>;
    std::vector<Member> members = {
        {"format", [](JsonWriter &json) { json.string("veltrix-profile"); }},
        {"version", [](JsonWriter &json) { json.number(unsigned(kJsonFormatVersion)); }},
        {"file", [file](JsonWriter &json) { json.string(file); }},
        {"name",
         [&p](JsonWriter &json) {
             json.string(
                 veltrix::pilotNameText(std::span(p.PilotName.chars.data(), p.PilotName.length)));
         }},
        {"doubts",
         [&p](JsonWriter &json) {
             json.beginArray();
             for (const std::string &doubt : veltrix::profileDoubts(p))
                 json.string(doubt);
             json.endArray();
         }},
    };
    for (const veltrix::FieldKindNames &kind : veltrix::fieldKinds()) {
        members.emplace_back(kind.jsonKey, [&kind, &p](JsonWriter &json) {
            const std::span<const veltrix::Field> fields = veltrix::fieldsOf(kind.kind);
            if (kind.allOption.empty()) {
                oneToJson(json, kind, fields.front(), p);
                return;
            }
            json.beginArray();
            for (const veltrix::Field field : fields)
                manyToJson(json, field, p);
            json.endArray();
        });
    }
    std::sort(members.begin(), members.end(),
              [](const Member &a, const Member &b) { return a.first < b.first; });

    JsonWriter json(out, layout, layout == JsonLayout::Indented ? 1 : 0);
    json.beginObject();
    for (const Member &member : members)
        member.second(json.key(member.first));
    json.endObject();
}

namespace {

std::optional<QString> applyJsonFields(const QJsonObject &json, veltrix::PlayerProfile &profile)
{
    veltrix::PlayerProfile p = profile;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString k = it.key();
        const bool known = k == u"format"_s || k == u"version"_s || k == u"file"_s ||
                           k == u"name"_s || k == u"doubts"_s ||
                           std::any_of(veltrix::fieldKinds().begin(), veltrix::fieldKinds().end(),
                                       [&](const veltrix::FieldKindNames &kind) {
                                           return k == key(kind.jsonKey);
                                       });
        if (!known)
            return u"unknown key \"%1\""_s.arg(k);
    }
    if (json.contains(u"format"_s) && json.value(u"format"_s) != u"veltrix-profile"_s)
        return u"\"format\" is not \"veltrix-profile\": not a profile's JSON"_s;
    if (json.contains(u"version"_s) && json.value(u"version"_s) != kJsonFormatVersion)
        return u"\"version\" is not %1: made by another version of veltrix-cli"_s.arg(
            kJsonFormatVersion);

    for (const veltrix::FieldKindNames &kind : veltrix::fieldKinds()) {
        const QString name = key(kind.jsonKey);
        if (!json.contains(name))
            continue;
        if (kind.allOption.empty()) {
            if (auto e = oneFromJson(kind, json.value(name), p))
                return e;
            continue;
        }
        QJsonArray array;
        if (auto e = takeArray(json.value(name), name, array))
            return e;
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString where = u"%1[%2]"_s.arg(name).arg(i);
            QJsonObject element;
            if (auto e = takeObject(array.at(i), where, element))
                return e;
            if (auto e = manyFromJson(kind.kind, element, where, p))
                return e;
        }
    }
    profile = p;
    return std::nullopt;
}

} // namespace

std::optional<QString> applyJson(const QJsonObject &json, veltrix::PlayerProfile &profile,
                                 std::vector<veltrix::Field> *named)
{
    std::vector<veltrix::Field> fields;
    namedFields = &fields;
    const std::optional<QString> error = applyJsonFields(json, profile);
    namedFields = nullptr;
    if (!error && named)
        named->insert(named->end(), fields.begin(), fields.end());
    return error;
}

} // namespace cli
