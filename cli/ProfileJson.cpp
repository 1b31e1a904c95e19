#include "cli/ProfileJson.h"

#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/Windows1252.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

const std::array<const char *, 4> kMedalWords = {"none", "bronze", "silver", "gold"};

const std::array<const char *, veltrix::kItemCount> kItemKeys = {
    "lasers",           "missiles",        "seeker-missiles", "torpedoes", "seeker-torpedoes",
    "cluster-missiles", "bombs",           "shield",          "falcon",    "tie",
    "bronze-insignia",  "silver-insignia", "gold-insignia",
};

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString two(unsigned n)
{
    return u"%1"_s.arg(n, 2, 10, QLatin1Char('0'));
}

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
        if (*chapter < 1 || *chapter > 4 || *inChapter < 1 || *inChapter > 5)
            return u"%1: chapter %2 mission %3 does not exist in the game (chapter 1 to 4, "
                   u"mission 1 to 5)"_s.arg(where)
                       .arg(*chapter)
                       .arg(*inChapter);
        const unsigned k = (*chapter - 1) * 5 + *inChapter - 1;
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

} // namespace

QString medalWord(unsigned medal)
{
    return medal < kMedalWords.size() ? QString::fromLatin1(kMedalWords[medal]) : u"?"_s;
}

std::optional<unsigned> medalFromWord(const QString &word)
{
    for (unsigned i = 0; i < kMedalWords.size(); ++i) {
        if (word.compare(QLatin1StringView(kMedalWords[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

QString itemKey(std::size_t flag)
{
    return QString::fromLatin1(kItemKeys.at(flag));
}

std::optional<std::size_t> itemFromText(const QString &itemText)
{
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        if (itemText.compare(QLatin1StringView(kItemKeys[i]), Qt::CaseInsensitive) == 0 ||
            itemText.compare(text(veltrix::ItemNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    bool ok = false;
    const int n = itemText.toInt(&ok);
    if (ok && n >= 0 && n < int(veltrix::kItemCount))
        return std::size_t(n);
    return std::nullopt;
}

bool isInsignia(std::size_t flag)
{
    return flag >= 10;
}

std::optional<unsigned> rankFromText(const QString &rankText)
{
    bool ok = false;
    const int n = rankText.toInt(&ok);
    if (ok)
        return n >= 0 ? std::optional<unsigned>(unsigned(n)) : std::nullopt;
    for (unsigned i = 0; i < veltrix::RankNames.size(); ++i) {
        if (rankText.trimmed().compare(text(veltrix::RankNames[i]), Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

std::optional<unsigned> missionFromChapter(const QString &missionText)
{
    const QStringList parts = missionText.split(u'.');
    bool ok1 = false, ok2 = false;
    const int chapter = parts.value(0).toInt(&ok1), mission = parts.value(1).toInt(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2 || chapter < 1 || chapter > 4 || mission < 1 ||
        mission > 5)
        return std::nullopt;
    return unsigned((chapter - 1) * 5 + mission - 1);
}

std::optional<unsigned> missionFromText(const QString &missionText)
{
    if (missionText.contains(u'.'))
        return missionFromChapter(missionText);
    bool ok = false;
    const int n = missionText.toInt(&ok);
    return ok && n >= 0 ? std::optional<unsigned>(unsigned(n)) : std::nullopt;
}

QStringList doubts(const veltrix::PlayerProfile &profile)
{
    QStringList out;
    for (const std::string &doubt : veltrix::profileDoubts(profile))
        out << QString::fromStdString(doubt);
    return out;
}

QString pilotName(const veltrix::PlayerProfile &profile)
{
    return text(veltrix::pilotNameText(
        std::span(profile.PilotName.chars.data(), profile.PilotName.length)));
}

namespace {

// The name for a terminal: a control character of a file that is no profile must not act.
QString printableName(const veltrix::PlayerProfile &profile)
{
    QString name = pilotName(profile);
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const char16_t c = name.at(i).unicode();
        if (c < 0x20 || c == 0x7F)
            name.replace(i, 1, u"\\x%1"_s.arg(unsigned(c), 2, 16, QLatin1Char('0')));
    }
    return name;
}

} // namespace

QString rankText(unsigned rank)
{
    const auto name = veltrix::rankName(rank);
    return name ? u"%1 (%2)"_s.arg(text(*name)).arg(rank) : u"unknown rank (%1)"_s.arg(rank);
}

QString missionText(unsigned mission)
{
    const auto name = veltrix::missionName(mission);
    if (!name)
        return u"unknown mission (%1)"_s.arg(mission);
    return u"chapter %1, mission %2: %3 (%4)"_s.arg(mission / 5 + 1)
        .arg(mission % 5 + 1)
        .arg(text(*name))
        .arg(mission);
}

QString passcodeText(unsigned passcode)
{
    const auto parts = veltrix::passcodeParts(passcode);
    QString s = two(passcode + 1);
    if (parts && !parts->word.empty())
        s += u' ' + text(parts->word);
    if (parts && !parts->description.empty())
        s += u" ("_s + text(parts->description) + u')';
    return s;
}

QString describe(const QString &file, const veltrix::PlayerProfile &p)
{
    QString out;
    out += file + u'\n';
    out += u"  name:     "_s + printableName(p) + u'\n';
    out += u"  rank:     "_s + rankText(p.Rank) + u'\n';
    out += u"  mission:  "_s + missionText(p.HighestMission) + u'\n';
    out += u"  medals:\n"_s;
    for (unsigned chapter = 0; chapter < 4; ++chapter) {
        out += u"    chapter %1: "_s.arg(chapter + 1);
        QStringList row;
        for (unsigned m = 0; m < 5; ++m) {
            const unsigned mission = chapter * 5 + m;
            row << u"%1 %2"_s.arg(m + 1).arg(
                medalWord(p.Medals[veltrix::medalIndexOfMission(mission)]), -6);
        }
        out += row.join(u"  "_s).trimmed() + u'\n';
    }
    QStringList entered;
    for (unsigned i = 0; i < veltrix::kPasscodeCount; ++i) {
        if (p.Passcodes[i])
            entered << passcodeText(i);
    }
    out += u"  passcodes entered: %1 of 35\n"_s.arg(entered.size());
    for (const QString &code : entered)
        out += u"    "_s + code + u'\n';
    QStringList items, insignia;
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        if (p.ItemFlags[i])
            (isInsignia(i) ? insignia : items) << text(veltrix::ItemNames[i]);
    }
    out += u"  items:    "_s + (items.isEmpty() ? u"none"_s : items.join(u", "_s)) + u'\n';
    out += u"  insignia: "_s + (insignia.isEmpty() ? u"none"_s : insignia.join(u", "_s)) + u'\n';
    return out;
}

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
    mission[u"chapter"_s] = mn ? QJsonValue(int(m / 5 + 1)) : QJsonValue(QJsonValue::Null);
    mission[u"mission"_s] = mn ? QJsonValue(int(m % 5 + 1)) : QJsonValue(QJsonValue::Null);
    mission[u"name"_s] = mn ? QJsonValue(text(*mn)) : QJsonValue(QJsonValue::Null);
    o[u"highestMission"_s] = mission;

    QJsonArray medals;
    for (unsigned k = 0; k < veltrix::kMissionCount; ++k) {
        QJsonObject medal;
        medal[u"number"_s] = int(k);
        medal[u"chapter"_s] = int(k / 5 + 1);
        medal[u"mission"_s] = int(k % 5 + 1);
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
        item[u"key"_s] = itemKey(i);
        item[u"name"_s] = text(veltrix::ItemNames[i]);
        item[u"kind"_s] = isInsignia(i) ? u"insignia"_s : u"upgrade"_s;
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
        if (value && *value >= veltrix::kRankCount && *value != p.Rank)
            return u"rank %1 does not exist in the game (0 to %2)"_s.arg(*value).arg(
                veltrix::kRankCount - 1);
        if (value)
            p.Rank = std::uint8_t(*value);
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
        if (value && *value > veltrix::kHighestSteppedMission && *value != p.HighestMission)
            return u"mission %1 does not exist in the game (0 to %2)"_s.arg(*value).arg(
                veltrix::kHighestSteppedMission);
        if (value)
            p.HighestMission = std::uint8_t(*value);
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
            const auto level = medalFromWord(medal.value(u"medal"_s).toString());
            if (!level)
                return u"%1: a medal is none, bronze, silver or gold"_s.arg(where);
            p.Medals[veltrix::medalIndexOfMission(*k)] = std::uint8_t(*level);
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
            const int n = code.value(u"number"_s).toInt();
            if (n < 1 || n > 35 || !code.value(u"entered"_s).isBool())
                return u"%1 needs a number from 1 to 35 and \"entered\": true or false"_s.arg(
                    where);
            p.Passcodes[std::size_t(n - 1)] = code.value(u"entered"_s).toBool() ? 1 : 0;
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
            const auto flag = itemFromText(item.value(u"key"_s).toString());
            if (!flag || !item.value(u"owned"_s).isBool())
                return u"%1 needs a known \"key\" and \"owned\": true or false"_s.arg(where);
            p.ItemFlags[*flag] = item.value(u"owned"_s).toBool() ? 1 : 0;
        }
    }
    profile = p;
    return std::nullopt;
}

QStringList differences(const veltrix::PlayerProfile &a, const veltrix::PlayerProfile &b)
{
    QStringList out;
    if (pilotName(a) != pilotName(b))
        out << u"name: \"%1\" -> \"%2\""_s.arg(printableName(a), printableName(b));
    if (a.Rank != b.Rank)
        out << u"rank: %1 -> %2"_s.arg(rankText(a.Rank), rankText(b.Rank));
    if (a.HighestMission != b.HighestMission)
        out << u"highest mission: %1 -> %2"_s.arg(missionText(a.HighestMission),
                                                  missionText(b.HighestMission));
    for (unsigned k = 0; k < veltrix::kMissionCount; ++k) {
        const std::size_t e = veltrix::medalIndexOfMission(k);
        if (a.Medals[e] != b.Medals[e])
            out << u"medal, chapter %1 mission %2 (%3): %4 -> %5"_s.arg(k / 5 + 1)
                       .arg(k % 5 + 1)
                       .arg(text(*veltrix::missionName(k)), medalWord(a.Medals[e]),
                            medalWord(b.Medals[e]));
    }
    for (unsigned i = 0; i < veltrix::kPasscodeCount; ++i) {
        if (a.Passcodes[i] != b.Passcodes[i])
            out << u"passcode %1: %2"_s.arg(passcodeText(i),
                                            b.Passcodes[i] ? u"entered"_s : u"not entered"_s);
    }
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        if (a.ItemFlags[i] != b.ItemFlags[i])
            out << u"%1: %2"_s.arg(text(veltrix::ItemNames[i]),
                                   b.ItemFlags[i] ? u"owned"_s : u"not owned"_s);
    }
    return out;
}

} // namespace cli
