// Reading a command's profile: a file through the core, standard input here.

#include "cli/ProfileRead.h"

#include "cli/Say.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileLayout.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace cli {

namespace {

veltrix::PlayerProfile readStandardInput()
{
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY); // not text: CR LF would become LF, Ctrl-Z an end
#endif
    std::array<std::uint8_t, veltrix::layout::kMinimumSize> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const std::size_t n = std::fread(bytes.data() + got, 1, bytes.size() - got, stdin);
        if (n == 0)
            break;
        got += n;
    }
    if (std::ferror(stdin))
        throw std::runtime_error("cannot read standard input: " + systemErrorText(errno));
    if (got < bytes.size())
        throw std::runtime_error("standard input is not a player profile: it has " +
                                 std::to_string(got) + (got == 1 ? " byte" : " bytes") +
                                 ", a profile has at least " + std::to_string(bytes.size()));
    veltrix::PlayerProfile p;
    veltrix::decodeProfile(bytes, p);
    return p;
}

} // namespace

bool isStandardInputArgument(std::string_view argument)
{
    return argument == "-";
}

veltrix::PlayerProfile readProfileArgument(const std::string &argument)
{
    if (isStandardInputArgument(argument))
        return readStandardInput();
    veltrix::PlayerProfile p;
    veltrix::ReadProfile(argument, p);
    return p;
}

} // namespace cli
