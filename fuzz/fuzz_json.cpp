// --from-json fuzz target: the input is the file given to set --from-json, read and taken as
// set takes it (profileJson, then applyJson onto a profile); and, read as a profile, its JSON
// as show writes it, taken back. Any bytes: a refusal is a message, a refused JSON changes
// nothing, what is taken holds only values the game has (or those the profile held), and
// show's JSON of any profile gives that profile back. Built for libFuzzer, or with
// FuzzReplay.cpp as a plain program that runs the saved inputs given on its command line.

#include "FuzzCheck.h"
#include "FuzzScratch.h"

#include "cli/CommandLine.h"
#include "cli/ProfileInput.h"
#include "cli/ProfileJson.h"
#include "cli/ProfileJsonWriter.h"
#include "profile/ProfileDoubts.h"
#include "profile/ProfileFields.h"
#include "profile/ProfileLayout.h"

#include <QFile>
#include <QJsonDocument>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace veltrix;

namespace {

const std::string &scratchPath()
{
    return scratchFile("fuzz-json.json");
}

// A profile of the given bytes, padded to a profile's length.
PlayerProfile profileOf(const std::uint8_t *data, std::size_t size, std::uint8_t fill)
{
    std::array<std::uint8_t, layout::kMinimumSize> bytes;
    bytes.fill(fill);
    std::copy(data, data + std::min(size, bytes.size()), bytes.begin());
    PlayerProfile p;
    decodeProfile(bytes, p);
    return p;
}

// What set does with the file: read it, take its fields onto `base`.
void takeAsSetDoes(const PlayerProfile &base)
{
    QJsonObject json;
    try {
        json = cli::profileJson(QFile::decodeName(QByteArray::fromStdString(scratchPath())));
    } catch (const cli::Failure &e) {
        check(!e.message().isEmpty(), "a refusal without a message");
        return;
    }
    PlayerProfile p = base;
    if (const std::optional<QString> error = cli::applyJson(json, p)) {
        check(!error->isEmpty(), "a refusal without a message");
        check(p == base, "a refused JSON changed the profile");
        return;
    }
    for (const Field field : changedFields(base, p)) {
        PlayerProfile game = base;
        check(!setFieldValue(game, field, fieldValue(p, field)),
              "a value the game does not have was taken");
    }
}

// show's JSON of `p`, in either layout, taken back onto `p` changes nothing, and onto another
// profile gives it p's fields, where p holds only values the game has.
void roundTrip(const PlayerProfile &p, const PlayerProfile &other)
{
    for (const cli::JsonLayout layout : {cli::JsonLayout::Indented, cli::JsonLayout::Compact}) {
        std::string text;
        cli::ProfileJsonWriter(layout).append(text, "Player_01.sav", p, veltrix::profileDoubts(p));
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
        check(doc.isObject(), "show's JSON is not a JSON object");
        PlayerProfile same = p;
        check(!cli::applyJson(doc.object(), same), "show's JSON was refused for its own profile");
        check(same == p, "show's JSON changed its own profile");
        PlayerProfile onto = other;
        if (!cli::applyJson(doc.object(), onto)) {
            check(changedFields(onto, p).empty(), "show's JSON gave another profile other fields");
        } else {
            bool outside = false;
            for (const Field field : editableFields()) {
                PlayerProfile game = other;
                outside = outside || setFieldValue(game, field, fieldValue(p, field)).has_value();
            }
            check(outside, "show's JSON of a profile the game could hold was refused");
        }
    }
}

void runOne(const std::uint8_t *data, std::size_t size)
{
    {
        std::ofstream out(scratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
    }
    static const std::uint8_t kNothing = 0;
    const PlayerProfile base = profileOf(&kNothing, 0, 0);
    takeAsSetDoes(base);
    takeAsSetDoes(profileOf(data, size, 0xFF));
    roundTrip(profileOf(data, size, 0), base);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runOne(data, size);
    return 0;
}
