#include "cli/ProfileWords.h"

#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/Windows1252.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

QString rankText(unsigned rank)
{
    return text(veltrix::rankText(rank));
}

QString missionText(unsigned mission)
{
    return text(veltrix::missionText(mission));
}

QString passcodeText(unsigned passcode)
{
    return text(veltrix::passcodeText(passcode));
}

} // namespace

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString medalWord(unsigned medal)
{
    return text(veltrix::valueText(veltrix::Field{veltrix::FieldKind::Medal, 0}, medal));
}

std::optional<unsigned> rankFromText(const QString &rankText)
{
    bool ok = false;
    const int n = rankText.toInt(&ok);
    if (ok)
        return n >= 0 ? std::optional<unsigned>(unsigned(n)) : std::nullopt;
    return veltrix::rankOfName(rankText.trimmed().toStdString());
}

std::optional<unsigned> missionFromChapter(const QString &missionText)
{
    const QStringList parts = missionText.split(u'.');
    bool ok1 = false, ok2 = false;
    const int chapter = parts.value(0).toInt(&ok1), mission = parts.value(1).toInt(&ok2);
    if (parts.size() != 2 || !ok1 || !ok2)
        return std::nullopt;
    const auto k = veltrix::missionOfChapter(chapter, mission);
    return k ? std::optional<unsigned>(unsigned(*k)) : std::nullopt;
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

QString describe(const QString &file, const veltrix::PlayerProfile &p)
{
    QString out;
    out += file + u'\n';
    out += u"  name:     "_s + printableName(p) + u'\n';
    out += u"  rank:     "_s + rankText(p.Rank) + u'\n';
    out += u"  mission:  "_s + missionText(p.HighestMission) + u'\n';
    out += u"  medals:\n"_s;
    for (unsigned chapter = 1; chapter <= veltrix::kChapterCount; ++chapter) {
        out += u"    chapter %1: "_s.arg(chapter);
        QStringList row;
        for (unsigned place = 1; place <= veltrix::kMissionsPerChapter; ++place) {
            const std::size_t mission = *veltrix::missionOfChapter(chapter, place);
            row << u"%1 %2"_s.arg(place).arg(
                medalWord(p.Medals[veltrix::medalIndexOfMission(mission)]), -6);
        }
        out += row.join(u"  "_s).trimmed() + u'\n';
    }
    QStringList entered;
    for (unsigned i = 0; i < veltrix::kPasscodeCount; ++i) {
        if (p.Passcodes[i])
            entered << passcodeText(i);
    }
    out += u"  passcodes entered: %1 of %2\n"_s.arg(entered.size()).arg(veltrix::kPasscodeCount);
    for (const QString &code : entered)
        out += u"    "_s + code + u'\n';
    QStringList items, insignia;
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i) {
        if (p.ItemFlags[i])
            (veltrix::isInsignia(i) ? insignia : items) << text(veltrix::ItemNames[i]);
    }
    out += u"  items:    "_s + (items.isEmpty() ? u"none"_s : items.join(u", "_s)) + u'\n';
    out += u"  insignia: "_s + (insignia.isEmpty() ? u"none"_s : insignia.join(u", "_s)) + u'\n';
    return out;
}

} // namespace cli
