// The three made-up pilots of veltrix-cli demo, written as new files, never over existing ones.

#include "cli/DemoPilots.h"

#include "profile/ProfileLayout.h"

#include "cli/LocalText.h"
#include "platform/PathText.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace cli {

namespace {

constexpr std::size_t kDemoSize = 512;

// A pilot is never written over an existing file: the file is made with O_EXCL, which every
// system's C library offers (libstdc++'s noreplace for file streams fails on Windows for every
// name). The path's native form: bytes on POSIX, UTF-16 on Windows. Returns the descriptor, or
// -1 with errno set.
int createNew(const std::filesystem::path &path)
{
#ifdef _WIN32
    return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                    _S_IREAD | _S_IWRITE);
#else
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
}

// Writes all of `bytes` and closes `fd`; false with errno set when either fails.
bool writeAndClose(int fd, const QByteArray &bytes)
{
#ifdef _WIN32
    const auto put = [fd](const char *data, qsizetype n) {
        return ::_write(fd, data, unsigned(n));
    };
    const auto close = [fd] { return ::_close(fd); };
#else
    const auto put = [fd](const char *data, qsizetype n) { return ::write(fd, data, size_t(n)); };
    const auto close = [fd] { return ::close(fd); };
#endif
    for (qsizetype done = 0; done < bytes.size();) {
        const auto n = put(bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n == 0 ? ENOSPC : errno;
            close();
            errno = error;
            return false;
        }
        done += n;
    }
    return close() == 0;
}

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
    namespace fs = std::filesystem;
    const fs::path dir = veltrix::pathFromUtf8(toLocal(folder));
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw std::runtime_error("cannot make the folder " + toLocal(folder) +
                                 (ec ? ": " + ec.message() : ": it is not a folder"));
    QStringList written;
    for (std::size_t i = 0; i < kPilots.size(); ++i) {
        const fs::path path = fs::absolute(dir, ec).lexically_normal() /
                              ("Player_0" + std::to_string(i + 1) + ".sav");
        const std::string name = veltrix::utf8FromPath(path);
        const int fd = createNew(path);
        if (fd < 0)
            throw std::runtime_error("cannot make " + name + ": " +
                                     std::generic_category().message(errno));
        if (!writeAndClose(fd, demoBytes(kPilots[i]))) {
            const int error = errno;
            fs::remove(path, ec);
            throw std::runtime_error("cannot write " + name + ": " +
                                     std::generic_category().message(error));
        }
        written << fromLocal(name);
    }
    return written;
}

} // namespace cli
