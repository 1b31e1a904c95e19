// A profile's fields taken back from its JSON, every value checked as the game would.

#include "cli/ProfileJson.h"

#include "cli/FieldKindNames.h"
#include "cli/ProfileWords.h"
#include "profile/GameTables.h"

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

// A kind of one field from its object: the value by its number, or by the game's name of it
// (a mission also by chapter and mission); when both are given they must agree.
Error oneFromJson(const FieldKindNames &kind, const QJsonValue &json, veltrix::PlayerProfile &p)
{
    const QString where = key(kind.jsonKey);
    const veltrix::Field field = veltrix::fieldsOf(kind.kind).front();
    QJsonObject object;
    if (auto e = takeObject(json, where, object))
        return e;
    std::optional<unsigned> value;
    if (veltrix::countsMissions(kind.kind)) {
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

namespace {

std::optional<QString> applyJsonFields(const QJsonObject &json, veltrix::PlayerProfile &profile)
{
    veltrix::PlayerProfile p = profile;
    for (auto it = json.constBegin(); it != json.constEnd(); ++it) {
        const QString k = it.key();
        const bool known =
            k == u"format"_s || k == u"version"_s || k == u"file"_s || k == u"name"_s ||
            k == u"doubts"_s ||
            std::any_of(kFieldKindNames.begin(), kFieldKindNames.end(),
                        [&](const FieldKindNames &kind) { return k == key(kind.jsonKey); });
        if (!known)
            return u"unknown key \"%1\""_s.arg(k);
    }
    if (json.contains(u"format"_s) && json.value(u"format"_s) != u"veltrix-profile"_s)
        return u"\"format\" is not \"veltrix-profile\": not a profile's JSON"_s;
    if (json.contains(u"version"_s) && json.value(u"version"_s) != kJsonFormatVersion)
        return u"\"version\" is not %1: made by another version of veltrix-cli"_s.arg(
            kJsonFormatVersion);

    for (const FieldKindNames &kind : kFieldKindNames) {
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
