// Reading the commands' input: profiles from files or standard input, and the JSON of
// set --from-json, each failure naming the input.

#include "cli/ProfileInput.h"

#include "cli/CommandLine.h"
#include "cli/LocalText.h"
#include "cli/ProfileRead.h"
#include "cli/ProfileWords.h"
#include "platform/PathText.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

using namespace Qt::StringLiterals;

namespace cli {

namespace {

// The most JSON --from-json reads: a profile's JSON is about 8 KB, and what Qt makes of a
// megabyte of the smallest values takes some tens of megabytes.
constexpr std::size_t kMaxJsonSize = 1u << 20;

// Everything `readSome` gives, chunk by chunk until it gives nothing, up to kMaxJsonSize.
template<typename ReadSome> QByteArray readAll(const QString &name, ReadSome readSome)
{
    QByteArray bytes;
    std::array<char, 65536> chunk{};
    std::size_t n = 0;
    while ((n = readSome(chunk.data(), chunk.size())) > 0) {
        bytes.append(chunk.data(), qsizetype(n));
        if (std::size_t(bytes.size()) > kMaxJsonSize)
            throw Failure(u"%1 is larger than a profile's JSON can be (%2 MiB)"_s.arg(name).arg(
                kMaxJsonSize >> 20));
    }
    return bytes;
}

QByteArray readInput(const QString &source)
{
    if (isStandardInput(source)) {
        useBinaryStandardInput();
        const QString name = shownName(source);
        QByteArray bytes = readAll(
            name, [](char *to, std::size_t size) { return std::fread(to, 1, size, stdin); });
        if (std::ferror(stdin))
            throw Failure(u"cannot read %1: %2"_s.arg(name, systemError(errno)));
        return bytes;
    }
    // Text in braces is JSON given where its file belongs, not a file that happens to be missing.
    const QString start = source.trimmed();
    if (start.startsWith(u'{') || start.startsWith(u'['))
        throw Failure(u"--from-json takes a file name, not JSON text; use - to read standard "
                      u"input"_s,
                      kWrongUsage);
    // A name that names no file it can read is a wrong command line: nothing was read yet.
    // std::filesystem takes the name's bytes as they are, and so does the stream opened on it.
    const std::filesystem::path path = veltrix::pathFromUtf8(toLocal(source));
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        throw Failure(u"--from-json wants a JSON file; %1 is a folder"_s.arg(source), kWrongUsage);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Failure(
            u"--from-json wants a JSON file; cannot read %1: %2"_s.arg(source, systemError(errno)),
            kWrongUsage);
    QByteArray bytes = readAll(source, [&in](char *to, std::size_t size) {
        in.read(to, std::streamsize(size));
        return std::size_t(in.gcount());
    });
    if (in.bad())
        throw Failure(u"cannot read %1"_s.arg(source));
    return bytes;
}

} // namespace

bool isStandardInput(const QString &argument)
{
    return isStandardInputArgument(toLocal(argument));
}

QString shownName(const QString &argument)
{
    return isStandardInput(argument) ? u"standard input"_s : absolutePath(argument);
}

veltrix::PlayerProfile readProfile(const QString &argument)
{
    return readProfileArgument(toLocal(argument));
}

veltrix::ProfileState readProfileState(const QString &argument)
{
    return veltrix::ReadProfileState(toLocal(argument), veltrix::ProfileRead::Whole);
}

QString doubtsWarning(const QString &argument, const veltrix::PlayerProfile &p)
{
    const QStringList found = doubts(p);
    if (found.isEmpty())
        return {};
    return u"%1 does not look like a player profile: %2"_s.arg(shownName(argument),
                                                               found.join(u"; "_s));
}

QJsonObject profileJson(const QString &source)
{
    const QString name = shownName(source);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(readInput(source), &error);
    if (doc.isNull())
        throw Failure(
            u"%1 is not JSON: %2 at byte %3"_s.arg(name, error.errorString()).arg(error.offset),
            kWrongUsage);
    if (doc.isObject())
        return doc.object();
    const QJsonArray array = doc.array();
    if (array.size() != 1 || !array.first().isObject())
        throw Failure(u"%1 holds %2 profiles; set takes one"_s.arg(name).arg(array.size()),
                      kWrongUsage);
    return array.first().toObject();
}

} // namespace cli
