// show --json and --jsonl: each profile read, its object made in the output buffer, the buffer
// written out in large writes.

#include "cli/ShowJson.h"

#include "cli/PathNames.h"
#include "cli/ProfileRead.h"
#include "cli/Say.h"
#include "cli/TerminalText.h"
#include "platform/ConsoleOut.h"
#include "profile/ProfileDoubts.h"

#include <cstdio>
#include <exception>
#include <string>

namespace cli {

namespace {

// What is to go to standard output, written in whole chunks as it fills.
class Output
{
public:
    Output() { m_text.reserve(2 * kShowChunk); }

    std::string &text() { return m_text; }

    void writeChunks()
    {
        const std::size_t whole = m_text.size() / kShowChunk * kShowChunk;
        if (whole == 0)
            return;
        veltrix::writeText(stdout, std::string_view(m_text).substr(0, whole));
        m_text.erase(0, whole);
    }

    void writeAll()
    {
        veltrix::writeText(stdout, m_text);
        m_text.clear();
        std::fflush(stdout);
    }

private:
    std::string m_text;
};

} // namespace

int showJson(std::span<const char *const> files, JsonLayout layout, const CommandVoice &voice)
{
    // The JSON goes out a file at a time, each object whole: what is printed never waits for
    // the files after it, and what one object takes is all that is held. What is said about a
    // file comes where the file is (before the array opens, for files before the first shown).
    ProfileJsonWriter writer(layout);
    const bool indented = layout == JsonLayout::Indented;
    Output out;
    int status = 0;
    bool first = true;
    for (const char *argument : files) {
        const std::string file = argument;
        try {
            const veltrix::PlayerProfile p = readProfileArgument(file);
            const bool standardInput = isStandardInputArgument(file);
            const std::vector<std::string> doubts = veltrix::profileDoubts(p);
            if (!doubts.empty()) {
                std::string message = standardInput ? "standard input" : absoluteName(file);
                message += " does not look like a player profile: ";
                for (std::size_t i = 0; i < doubts.size(); ++i)
                    message += (i > 0 ? "; " : "") + doubts[i];
                out.writeAll();
                noteOutside(absoluteName(file));
                voice.warn(message);
            }
            std::string &text = out.text();
            const std::size_t before = text.size();
            try {
                if (indented)
                    text += first ? "[\n    " : ",\n    ";
                writer.append(text, standardInput ? "-" : unicodeText(absoluteName(file)), p,
                              doubts);
                if (!indented)
                    text += '\n';
            } catch (...) {
                text.resize(before); // no half object
                throw;
            }
            first = false;
            out.writeChunks();
        } catch (const std::exception &e) {
            out.writeAll();
            noteOutside(file);
            noteOutside(absoluteName(file));
            voice.warn(e.what());
            status = kFailed;
        }
    }
    if (indented)
        out.text() += first ? "[\n]\n" : "\n]\n";
    out.writeAll();
    return status;
}

} // namespace cli
