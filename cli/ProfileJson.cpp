#include "cli/ProfileJson.h"

#include "cli/ProfileWords.h"
#include "profile/GameTables.h"
#include "profile/ProfileFields.h"

#include <QJsonArray>

#include <algorithm>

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
    if (!value.isDouble() || d != double(int(d)) || d < 0 || d > 255)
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
Error set(veltrix::PlayerProfile &p, veltrix::Field field, unsigned value,
          const QString &where = {})
{
    if (auto e = veltrix::setFieldValue(p, field, value))
        return (where.isEmpty() ? QString() : where + u": "_s) + QString::fromStdString(*e);
    return std::nullopt;
}

} // namespace

QJsonObject toJson(const QString &file, const veltrix::PlayerProfile &p)
{
    QJsonObject o;
    o[u"format"_s] = u"veltrix-profile"_s;
    o[u"version"_s] = kJsonFormatVersion;
    o[u"file"_s] = file;
    o[u"name"_s] = pilotName(p);
    o[u"doubts"_s] = QJsonArray::fromStringList(doubts(p));

    QJsonObject rank;
    rank[u"value"_s] = int(p.Rank);
    const auto rn = veltrix::rankName(p.Rank);
    rank[u"name"_s] = rn ? QJsonValue(text(*rn)) : QJsonValue(QJsonValue::Null);
    o[u"rank"_s] = rank;

    QJsonObject mission;
    const unsigned m = p.HighestMission;
    mission[u"value"_s] = int(m);
    const auto mn = veltrix::missionName(m);
    mission[u"chapter"_s] =
        mn ? QJsonValue(int(veltrix::chapterOfMission(m))) : QJsonValue(QJsonValue::Null);
    mission[u"mission"_s] =
        mn ? QJsonValue(int(veltrix::placeInChapter(m))) : QJsonValue(QJsonValue::Null);
    mission[u"name"_s] = mn ? QJsonValue(text(*mn)) : QJsonValue(QJsonValue::Null);
    o[u"highestMission"_s] = mission;

    QJsonArray medals;
    for (unsigned k = 0; k < veltrix::kMissionCount; ++k) {
        QJsonObject medal;
        medal[u"number"_s] = int(k);
        medal[u"chapter"_s] = int(veltrix::chapterOfMission(k));
        medal[u"mission"_s] = int(veltrix::placeInChapter(k));
        medal[u"name"_s] = text(*veltrix::missionName(k));
        medal[u"medal"_s] = medalWord(p.Medals[veltrix::medalIndexOfMission(k)]);
        medals.append(medal);
    }
    o[u"medals"_s] = medals;

    QJsonArray passcodes;
    for (unsigned i = 0; i < veltrix::kPasscodeCount; ++i) {
        const auto parts = veltrix::passcodeParts(i);
        QJsonObject code;
        code[u"number"_s] = int(i + 1);
        code[u"word"_s] =
            parts->word.empty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text(parts->word));
        code[u"description"_s] = parts->description.empty() ? QJsonValue(QJsonValue::Null)
                                                            : QJsonValue(text(parts->description));
        code[u"entered"_s] = p.Passcodes[i] != 0;
        passcodes.append(code);
    }
    o[u"passcodes"_s] = passcodes;

    QJsonArray items;
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        QJsonObject item;
        item[u"key"_s] = text(veltrix::ItemKeys[i]);
        item[u"name"_s] = text(veltrix::ItemNames[i]);
        item[u"kind"_s] = veltrix::isInsignia(i) ? u"insignia"_s : u"upgrade"_s;
        item[u"owned"_s] = p.ItemFlags[i] != 0;
        items.append(item);
    }
    o[u"items"_s] = items;
    return o;
}

std::optional<QString> applyJson(const QJsonObject &json, veltrix::PlayerProfile &profile)
{
    veltrix::PlayerProfile p = profile;
    if (auto e =
            unknownKeys(json,
                        {"format"_L1, "version"_L1, "file"_L1, "name"_L1, "doubts"_L1, "rank"_L1,
                         "highestMission"_L1, "medals"_L1, "passcodes"_L1, "items"_L1},
                        {}))
        return e;
    if (json.contains(u"format"_s) && json.value(u"format"_s) != u"veltrix-profile"_s)
        return u"\"format\" is not \"veltrix-profile\": not a profile's JSON"_s;
    if (json.contains(u"version"_s) && json.value(u"version"_s) != kJsonFormatVersion)
        return u"\"version\" is not %1: made by another version of veltrix-cli"_s.arg(
            kJsonFormatVersion);

    if (json.contains(u"rank"_s)) {
        QJsonObject rank;
        if (auto e = takeObject(json.value(u"rank"_s), u"rank"_s, rank))
            return e;
        if (auto e = unknownKeys(rank, {"value"_L1, "name"_L1}, u"rank"_s))
            return e;
        std::optional<unsigned> value, named;
        if (auto e = takeNumber(rank, "value"_L1, u"rank"_s, value))
            return e;
        const QJsonValue name = rank.value(u"name"_s);
        if (!name.isUndefined() && !name.isNull()) {
            if (!name.isString())
                return u"rank.name must be text"_s;
            named = rankFromText(name.toString());
            if (!named || !veltrix::rankName(*named))
                return u"rank.name \"%1\" is not a rank of the game"_s.arg(name.toString());
            if (value && *value != *named)
                return u"rank.value %1 is not rank.name \"%2\" (that is rank %3); give one of "
                       u"them, or both alike"_s.arg(*value)
                           .arg(name.toString())
                           .arg(*named);
            value = named;
        }
        if (value)
            if (auto e = set(p, {veltrix::FieldKind::Rank, 0}, *value))
                return e;
    }
    if (json.contains(u"highestMission"_s)) {
        QJsonObject mission;
        if (auto e = takeObject(json.value(u"highestMission"_s), u"highestMission"_s, mission))
            return e;
        if (auto e = unknownKeys(mission, {"value"_L1, "chapter"_L1, "mission"_L1, "name"_L1},
                                 u"highestMission"_s))
            return e;
        std::optional<unsigned> value;
        if (auto e = takeMission(mission, "value"_L1, u"highestMission"_s, value))
            return e;
        if (value)
            if (auto e = set(p, {veltrix::FieldKind::HighestMission, 0}, *value))
                return e;
    }
    if (json.contains(u"medals"_s)) {
        QJsonArray medals;
        if (auto e = takeArray(json.value(u"medals"_s), u"medals"_s, medals))
            return e;
        for (qsizetype i = 0; i < medals.size(); ++i) {
            const QString where = u"medals[%1]"_s.arg(i);
            QJsonObject medal;
            if (auto e = takeObject(medals.at(i), where, medal))
                return e;
            if (auto e = unknownKeys(
                    medal, {"number"_L1, "chapter"_L1, "mission"_L1, "name"_L1, "medal"_L1}, where))
                return e;
            std::optional<unsigned> k;
            if (auto e = takeMission(medal, "number"_L1, where, k))
                return e;
            if (!k || *k >= veltrix::kMissionCount)
                return u"%1 must name chapter 1 to 4 and mission 1 to 5"_s.arg(where);
            const auto level =
                veltrix::medalOfWord(medal.value(u"medal"_s).toString().toStdString());
            if (!level)
                return u"%1: a medal is none, bronze, silver or gold"_s.arg(where);
            if (auto e = set(p, {veltrix::FieldKind::Medal, std::uint8_t(*k)}, *level, where))
                return e;
        }
    }
    if (json.contains(u"passcodes"_s)) {
        QJsonArray passcodes;
        if (auto e = takeArray(json.value(u"passcodes"_s), u"passcodes"_s, passcodes))
            return e;
        for (qsizetype i = 0; i < passcodes.size(); ++i) {
            const QString where = u"passcodes[%1]"_s.arg(i);
            QJsonObject code;
            if (auto e = takeObject(passcodes.at(i), where, code))
                return e;
            if (auto e = unknownKeys(code, {"number"_L1, "word"_L1, "description"_L1, "entered"_L1},
                                     where))
                return e;
            std::optional<unsigned> number;
            if (auto e = takeNumber(code, "number"_L1, where, number))
                return e;
            if (!number)
                return u"%1 needs a \"number\""_s.arg(where);
            const veltrix::FieldLookup passcode = veltrix::passcodeField(*number);
            if (!passcode.field)
                return u"%1: "_s.arg(where) + QString::fromStdString(passcode.error);
            if (!code.value(u"entered"_s).isBool())
                return u"%1 needs \"entered\": true or false"_s.arg(where);
            if (auto e = set(p, *passcode.field, code.value(u"entered"_s).toBool(), where))
                return e;
        }
    }
    if (json.contains(u"items"_s)) {
        QJsonArray items;
        if (auto e = takeArray(json.value(u"items"_s), u"items"_s, items))
            return e;
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString where = u"items[%1]"_s.arg(i);
            QJsonObject item;
            if (auto e = takeObject(items.at(i), where, item))
                return e;
            if (auto e = unknownKeys(item, {"key"_L1, "name"_L1, "kind"_L1, "owned"_L1}, where))
                return e;
            const veltrix::FieldLookup flag =
                veltrix::itemField(item.value(u"key"_s).toString().toStdString());
            if (!flag.field)
                return u"%1: "_s.arg(where) + QString::fromStdString(flag.error);
            if (!item.value(u"owned"_s).isBool())
                return u"%1 needs \"owned\": true or false"_s.arg(where);
            if (auto e = set(p, *flag.field, item.value(u"owned"_s).toBool(), where))
                return e;
        }
    }
    profile = p;
    return std::nullopt;
}

} // namespace cli
