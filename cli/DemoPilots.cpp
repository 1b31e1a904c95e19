#include "cli/DemoPilots.h"

#include "profile/ProfileLayout.h"

#include <QDir>
#include <QFile>

#include <array>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

constexpr std::size_t kDemoSize = 512;

struct Pilot
{
    const char *name;
    std::uint8_t rank;
    std::uint8_t mission;
    std::uint8_t medalEvery; // a medal level pattern seed
    std::uint8_t passcodeEvery;
    std::uint16_t items; // bit i = item flag i
};

// Three pilots at different stages of the campaign.
constexpr std::array<Pilot, 3> kPilots = {{
    {"Nova Calder", 1, 3, 1, 0, 0x0001},
    {"Ryn Ostrava", 7, 11, 2, 3, 0x04A5},
    {"Tamsin Vey", 14, 18, 3, 1, 0x1FFF},
}};

QByteArray demoBytes(const Pilot &pilot)
{
    std::array<std::uint8_t, kDemoSize> bytes{};
    const std::string_view name = pilot.name;
    bytes[veltrix::layout::kNameLength] = std::uint8_t(name.size());
    for (std::size_t i = 0; i < name.size() && i < 19; ++i)
        bytes[veltrix::layout::kNameFirst + i] = std::uint8_t(name[i]);

    veltrix::PlayerProfile p;
    p.Rank = pilot.rank;
    p.HighestMission = pilot.mission;
    for (unsigned k = 0; k <= pilot.mission && k < veltrix::kMissionCount; ++k)
        p.Medals[veltrix::medalIndexOfMission(k)] =
            std::uint8_t(1 + (k * pilot.medalEvery + pilot.rank) % 3);
    for (std::size_t i = 0; i < veltrix::kPasscodeCount; ++i)
        p.Passcodes[i] = pilot.passcodeEvery && i % pilot.passcodeEvery == 0 ? 1 : 0;
    for (std::size_t i = 0; i < veltrix::kItemCount; ++i)
        p.ItemFlags[i] = (pilot.items >> i) & 1;
    veltrix::encodeProfile(p, std::span<std::uint8_t, veltrix::layout::kMinimumSize>(
                                  bytes.data(), veltrix::layout::kMinimumSize));
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

QStringList writeDemoPilots(const QString &folder)
{
    QDir dir(folder);
    if (!dir.mkpath(u"."_s))
        throw std::runtime_error("cannot make the folder " + folder.toStdString());
    QStringList written;
    for (std::size_t i = 0; i < kPilots.size(); ++i) {
        const QString path =
            dir.absoluteFilePath(u"Player_%1.sav"_s.arg(int(i + 1), 2, 10, QLatin1Char('0')));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw std::runtime_error("cannot make " + path.toStdString() + ": " +
                                     f.errorString().toStdString());
        const QByteArray bytes = demoBytes(kPilots[i]);
        if (f.write(bytes) != bytes.size() || !f.flush()) {
            const QString why = f.errorString();
            f.remove();
            throw std::runtime_error("cannot write " + path.toStdString() + ": " +
                                     why.toStdString());
        }
        written << path;
    }
    return written;
}

} // namespace cli
