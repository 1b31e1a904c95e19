// Profiles in words: a field's value from what a person types, and a profile as `show` prints it.

#include "cli/ProfileWords.h"

#include "cli/FieldKindNames.h"
#include "profile/GameTables.h"
#include "profile/ProfileDoubts.h"
#include "profile/Windows1252.h"

using namespace Qt::StringLiterals;

namespace cli {

namespace {

QString valueWords(veltrix::Field field, unsigned value)
{
    return text(veltrix::valueText(field, value));
}

// One line of `show`: "  rank:     Major (9)".
QString line(const QString &label, const QString &value)
{
    return u"  %1"_s.arg(label + u':', -10) + value + u'\n';
}

// The fields of a kind of many, in words.
QString describeMany(const FieldKindNames &kind, const veltrix::PlayerProfile &p)
{
    const std::span<const veltrix::Field> fields = veltrix::fieldsOf(kind.kind);
    QString out;
    switch (kind.kind) {
    case veltrix::FieldKind::Medal: {
        // The award grid chapter by chapter: "chapter 1: 1 gold    2 none ...".
        out += u"  medals:\n"_s;
        QStringList row;
        for (const veltrix::Field field : fields) {
            const unsigned place = veltrix::placeInChapter(field.index);
            row << u"%1 %2"_s.arg(place).arg(valueWords(field, veltrix::fieldValue(p, field)), -6);
            if (place == veltrix::kMissionsPerChapter) {
                out += u"    chapter %1: "_s.arg(veltrix::chapterOfMission(field.index)) +
                       row.join(u"  "_s).trimmed() + u'\n';
                row.clear();
            }
        }
        break;
    }
    case veltrix::FieldKind::Passcode: {
        QStringList entered;
        for (const veltrix::Field field : fields) {
            if (veltrix::fieldValue(p, field))
                entered << text(veltrix::passcodeText(field.index));
        }
        out += u"  passcodes entered: %1 of %2\n"_s.arg(entered.size()).arg(fields.size());
        for (const QString &code : entered)
            out += u"    "_s + code + u'\n';
        break;
    }
    case veltrix::FieldKind::Item: {
        QStringList items, insignia;
        for (const veltrix::Field field : fields) {
            if (veltrix::fieldValue(p, field))
                (veltrix::isInsignia(field.index) ? insignia : items)
                    << text(veltrix::fieldName(field));
        }
        const auto list = [](const QStringList &names) {
            return names.isEmpty() ? u"none"_s : names.join(u", "_s);
        };
        out += line(u"items"_s, list(items)) + line(u"insignia"_s, list(insignia));
        break;
    }
    case veltrix::FieldKind::Rank:
    case veltrix::FieldKind::HighestMission:
        break;
    }
    return out;
}

} // namespace

QString text(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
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

std::optional<unsigned> valueFromText(veltrix::Field field, const QString &valueText)
{
    const bool missions = veltrix::countsMissions(field.kind);
    if (missions && valueText.contains(u'.'))
        return missionFromChapter(valueText);
    bool ok = false;
    const int n = valueText.toInt(&ok);
    if (ok || missions)
        return ok && n >= 0 ? std::optional<unsigned>(unsigned(n)) : std::nullopt;
    return veltrix::valueOfName(field, valueText.trimmed().toStdString());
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
    return text(veltrix::pilotNameText(profile));
}

QString printableName(const veltrix::PlayerProfile &profile)
{
    QString name = pilotName(profile);
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        const char16_t c = name.at(i).unicode();
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            name.replace(i, 1, u"\\x%1"_s.arg(unsigned(c), 2, 16, QLatin1Char('0')));
    }
    return name;
}

QString describe(const QString &file, const veltrix::PlayerProfile &p)
{
    QString out = file + u'\n' + line(u"name"_s, printableName(p));
    for (const FieldKindNames &kind : kFieldKindNames) {
        if (kind.allOption.empty()) {
            const veltrix::Field field = veltrix::fieldsOf(kind.kind).front();
            out += line(text(kind.option), valueWords(field, veltrix::fieldValue(p, field)));
        } else {
            out += describeMany(kind, p);
        }
    }
    return out;
}

} // namespace cli
