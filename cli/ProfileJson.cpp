#include "cli/ProfileJson.h"

#include "profile/GameTables.h"
#include "profile/Windows1252.h"

#include <QJsonArray>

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

std::optional<QString> takeInt(const QJsonObject &object, const QString &key, unsigned limit,
                               std::uint8_t &field, const QString &what)
{
    const QJsonValue value = object.value(key).toObject().value(u"value"_s);
    if (value.isUndefined())
        return std::nullopt;
    if (!value.isDouble() || value.toDouble() != double(value.toInt()) || value.toInt() < 0 ||
        value.toInt() > 255)
        return u"%1 must be a whole number from 0 to %2"_s.arg(what).arg(limit);
    const unsigned v = unsigned(value.toInt());
    if (v > limit && v != field)
        return u"%1 %2 does not exist in the game (0 to %3)"_s.arg(what).arg(v).arg(limit);
    field = std::uint8_t(v);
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

QString pilotName(const veltrix::PlayerProfile &profile)
{
    return text(veltrix::pilotNameText(
        std::span(profile.PilotName.chars.data(), profile.PilotName.length)));
}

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
    out += u"  name:     "_s + pilotName(p) + u'\n';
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
    if (auto e = takeInt(json, u"rank"_s, 15, p.Rank, u"rank"_s))
        return e;
    if (auto e = takeInt(json, u"highestMission"_s, 18, p.HighestMission, u"mission"_s))
        return e;

    if (json.contains(u"medals"_s)) {
        const QJsonArray medals = json.value(u"medals"_s).toArray();
        for (const QJsonValue &v : medals) {
            const QJsonObject medal = v.toObject();
            const int chapter = medal.value(u"chapter"_s).toInt(),
                      m = medal.value(u"mission"_s).toInt();
            if (chapter < 1 || chapter > 4 || m < 1 || m > 5)
                return u"a medal must name chapter 1 to 4 and mission 1 to 5"_s;
            const auto level = medalFromWord(medal.value(u"medal"_s).toString());
            if (!level)
                return u"chapter %1 mission %2: a medal is none, bronze, silver or gold"_s
                    .arg(chapter)
                    .arg(m);
            p.Medals[veltrix::medalIndexOfMission(unsigned((chapter - 1) * 5 + m - 1))] =
                std::uint8_t(*level);
        }
    }
    if (json.contains(u"passcodes"_s)) {
        for (const QJsonValue &v : json.value(u"passcodes"_s).toArray()) {
            const QJsonObject code = v.toObject();
            const int n = code.value(u"number"_s).toInt();
            if (n < 1 || n > 35 || !code.value(u"entered"_s).isBool())
                return u"a passcode needs a number from 1 to 35 and \"entered\": true or false"_s;
            p.Passcodes[std::size_t(n - 1)] = code.value(u"entered"_s).toBool() ? 1 : 0;
        }
    }
    if (json.contains(u"items"_s)) {
        for (const QJsonValue &v : json.value(u"items"_s).toArray()) {
            const QJsonObject item = v.toObject();
            const auto flag = itemFromText(item.value(u"key"_s).toString());
            if (!flag || !item.value(u"owned"_s).isBool())
                return u"an item needs a known \"key\" and \"owned\": true or false"_s;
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
        out << u"name: \"%1\" -> \"%2\""_s.arg(pilotName(a), pilotName(b));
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
