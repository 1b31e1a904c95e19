#pragma once

// Finding, in the raw bytes of a Wine registry file, the lines that can matter to a search:
// the file read in chunks into one padded buffer, and the mark search over it, 64 bytes at a
// time with AVX2 or SSE2 where the processor has them, byte by byte elsewhere. What a line
// means is for the reader that uses it (WineRegistryFile.cpp).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace veltrix {

// The ways of looking for marks; each finds the same ones.
enum class MarkKernel
{
    Plain, // one byte at a time
    Sse2,
    Avx2
};

[[nodiscard]] const char *markKernelName(MarkKernel kernel);

// The kernels this processor runs, Plain first and the fastest last.
[[nodiscard]] std::vector<MarkKernel> availableMarkKernels();

// The kernel a search uses unless told: the fastest, or the one VELTRIX_MARK_KERNEL names
// (plain, sse2, avx2), read once; a name this processor cannot run is reported on stderr
// and the fastest taken instead.
[[nodiscard]] MarkKernel defaultMarkKernel();

// The longest needle looked for; a longer part of a key is cut to it.
constexpr std::size_t kMarkNeedleMax = 48;
// Bytes kept zero after the data, so that a kernel may read a block and a needle past its end.
constexpr std::size_t kMarkPad = 64 + kMarkNeedleMax + 16;

// The first mark in [from, to) of b[0, end), or `to`. A mark is a place where a line may be a
// section that has to be looked at: `needle` (not empty, lower case, plain ASCII) in any case,
// or a backslash escape other than an escaped backslash (an escape may spell any character of
// a key name). A section with neither cannot name the key or a key below it. Of a backslash
// run any place may come back (the kernels differ there), so a run across `to` may be found
// only from `to` on. b[from - 1] must be readable with a line end before it, and kMarkPad
// zero bytes must follow b[end). A kernel this processor cannot run is taken as Plain.
[[nodiscard]] std::size_t nextMark(const unsigned char *b, std::size_t from, std::size_t to,
                                   std::size_t end, std::string_view needle, MarkKernel kernel);

// A file read in chunks into one buffer that keeps only what is still to be looked at: its
// lines one by one, or a jump over the lines that hold no mark. What it holds stays bounded
// whatever the file: a line longer than `maxLine` is passed over without being kept, and
// reading stops after `maxBytes`.
class RegistryText
{
public:
    static constexpr std::size_t kChunk = std::size_t(1) << 17;
    // No line of a registry worth reading comes near it: Wine writes a string of the most
    // characters Windows holds (32,767), each escaped, in under 200 KB, and hex data over
    // lines of 80 characters.
    static constexpr std::size_t kMaxLine = std::size_t(1) << 20;

    // `in` stays the caller's. `chunk`, the least read at a time, and `maxLine` only differ in
    // tests.
    explicit RegistryText(std::FILE *in, MarkKernel kernel = defaultMarkKernel(),
                          std::size_t chunk = kChunk, std::size_t maxLine = kMaxLine,
                          std::uint64_t maxBytes = UINT64_MAX);

    [[nodiscard]] bool failed() const { return std::ferror(m_in) != 0; }
    // The file went on past `maxBytes`: what was read is not all of it.
    [[nodiscard]] bool tooLarge() const { return m_tooLarge; }
    // The bytes the buffer takes, for the tests of its bound.
    [[nodiscard]] std::size_t held() const { return m_buf.size(); }

    // The next line without its '\n', valid until the next call; nothing at the end. A line
    // longer than `maxLine` comes back empty.
    std::optional<std::string_view> line();

    // Passes over the lines that hold no mark of `needle` (see nextMark()). False at the end
    // of the file.
    bool skipToMark(std::string_view needle);

private:
    std::size_t lineStart(std::size_t at) const;
    bool more();
    bool fill();

    std::FILE *m_in;
    MarkKernel m_kernel;
    std::size_t m_chunk;
    std::size_t m_maxLine;
    std::uint64_t m_maxBytes;
    std::uint64_t m_read = 0;
    std::size_t m_passedOver = 0; // lines longer than m_maxLine so far
    bool m_tooLarge = false;
    std::vector<unsigned char> m_buf; // [0] a line end before the data; kMarkPad zeros after it
    std::size_t m_pos = 1;            // start of the next line
    std::size_t m_end = 1;
    bool m_eof = false;
};

} // namespace veltrix
