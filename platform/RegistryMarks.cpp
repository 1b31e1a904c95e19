// The mark search of a Wine registry file: plain, SSE2 and AVX2 kernels, the choice among them,
// and the chunked reader that feeds them lines.

#include "platform/RegistryMarks.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#define VELTRIX_MARK_SIMD 1
#include <immintrin.h>
#endif

namespace veltrix {

namespace {

unsigned char lowered(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 0x20) : c;
}

// Whether b[j] starts a mark (see nextMark()).
bool isMark(const unsigned char *b, std::size_t j, std::size_t end, std::string_view needle)
{
    if (b[j] == '\\') {
        // Only an odd run of backslashes ends in an escape; one before a line end spoils the
        // line, and an escaped control character is in no key name.
        std::size_t first = j;
        while (b[first - 1] == '\\')
            --first;
        std::size_t last = j;
        while (last + 1 < end && b[last + 1] == '\\')
            ++last;
        const unsigned char after = last + 1 < end ? b[last + 1] : '\n';
        return (last - first) % 2 == 0 && after != '\n' && after != '\r';
    }
    if (j + needle.size() > end)
        return false;
    for (std::size_t k = 0; k < needle.size(); ++k) {
        if (lowered(b[j + k]) != static_cast<unsigned char>(needle[k]))
            return false;
    }
    return true;
}

std::size_t markPlain(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
                      std::string_view needle)
{
    const auto first = static_cast<unsigned char>(needle.front());
    for (std::size_t j = from; j < to; ++j) {
        if ((b[j] == '\\' || lowered(b[j]) == first) && isMark(b, j, end, needle))
            return j;
    }
    return to;
}

#ifdef VELTRIX_MARK_SIMD
// Candidate bits of one 64-byte block at b[i]: backslashes whose run is not an escaped
// backslash, and the needle's first and last letters at the right distance.
// Always inlined, so that it takes the instruction set of the function it is inlined into.
template<typename Masks>
__attribute__((always_inline)) inline std::size_t
markKernel(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
           std::string_view needle)
{
    const std::size_t last = needle.size() - 1;
    const auto first = static_cast<char>(needle.front() | 0x20);
    const auto final = static_cast<char>(needle.back() | 0x20);
    for (std::size_t i = from; i < to; i += 64) {
        const std::uint64_t slash = Masks::equal(b + i, '\\');
        const std::uint64_t before = (slash << 1) | std::uint64_t(b[i - 1] == '\\');
        const std::uint64_t after = (slash >> 1) | (std::uint64_t(b[i + 64] == '\\') << 63);
        // A run of exactly two is one escaped backslash: its ends differ in one neighbour.
        const std::uint64_t odd = slash & ~(before ^ after);
        const std::uint64_t letters =
            Masks::folded(b + i, first) & Masks::folded(b + i + last, final);
        for (std::uint64_t m = odd | letters; m != 0; m &= m - 1) {
            const std::size_t j = i + std::size_t(__builtin_ctzll(m));
            if (j >= to)
                return to;
            if (isMark(b, j, end, needle))
                return j;
        }
    }
    return to;
}

struct Sse2Masks
{
    static std::uint64_t equal(const unsigned char *p, char c)
    {
        const __m128i v = _mm_set1_epi8(c);
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            m |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v)))) << (16 * k);
        }
        return m;
    }
    static std::uint64_t folded(const unsigned char *p, char c)
    {
        const __m128i v = _mm_set1_epi8(c);
        const __m128i lower = _mm_set1_epi8(0x20);
        std::uint64_t m = 0;
        for (int k = 0; k < 4; ++k) {
            const __m128i x =
                _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k)), lower);
            m |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(x, v)))) << (16 * k);
        }
        return m;
    }
};

struct Avx2Masks
{
    __attribute__((target("avx2"))) static std::uint64_t half(__m256i x, __m256i v)
    {
        return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(x, v)));
    }
    __attribute__((target("avx2"))) static std::uint64_t equal(const unsigned char *p, char c)
    {
        const __m256i v = _mm256_set1_epi8(c);
        return half(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)), v) |
               half(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32)), v) << 32;
    }
    __attribute__((target("avx2"))) static std::uint64_t folded(const unsigned char *p, char c)
    {
        const __m256i v = _mm256_set1_epi8(c);
        const __m256i lower = _mm256_set1_epi8(0x20);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        return half(_mm256_or_si256(low, lower), v) | half(_mm256_or_si256(high, lower), v) << 32;
    }
};

std::size_t markSse2(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
                     std::string_view needle)
{
    return markKernel<Sse2Masks>(b, from, to, end, needle);
}

__attribute__((target("avx2"))) std::size_t markAvx2(const unsigned char *b, std::size_t from,
                                                     std::size_t to, std::size_t end,
                                                     std::string_view needle)
{
    return markKernel<Avx2Masks>(b, from, to, end, needle);
}

bool hasAvx2()
{
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

MarkKernel chosenKernel()
{
    const std::vector<MarkKernel> kernels = availableMarkKernels();
    const char *asked = std::getenv("VELTRIX_MARK_KERNEL");
    if (!asked || !*asked)
        return kernels.back();
    for (const MarkKernel kernel : kernels) {
        if (std::strcmp(asked, markKernelName(kernel)) == 0)
            return kernel;
    }
    std::fprintf(stderr,
                 "VELTRIX_MARK_KERNEL=%s is not plain, sse2 or avx2, or not one this processor "
                 "runs; using %s\n",
                 asked, markKernelName(kernels.back()));
    return kernels.back();
}

} // namespace

const char *markKernelName(MarkKernel kernel)
{
    switch (kernel) {
    case MarkKernel::Sse2:
        return "sse2";
    case MarkKernel::Avx2:
        return "avx2";
    case MarkKernel::Plain:
        break;
    }
    return "plain";
}

std::vector<MarkKernel> availableMarkKernels()
{
#ifdef VELTRIX_MARK_SIMD
    if (hasAvx2())
        return {MarkKernel::Plain, MarkKernel::Sse2, MarkKernel::Avx2};
    return {MarkKernel::Plain, MarkKernel::Sse2};
#else
    return {MarkKernel::Plain};
#endif
}

MarkKernel defaultMarkKernel()
{
    static const MarkKernel kernel = chosenKernel();
    return kernel;
}

std::size_t nextMark(const unsigned char *b, std::size_t from, std::size_t to, std::size_t end,
                     std::string_view needle, MarkKernel kernel)
{
#ifdef VELTRIX_MARK_SIMD
    if (kernel == MarkKernel::Avx2 && hasAvx2())
        return markAvx2(b, from, to, end, needle);
    if (kernel != MarkKernel::Plain)
        return markSse2(b, from, to, end, needle);
#else
    (void)kernel;
#endif
    return markPlain(b, from, to, end, needle);
}

RegistryText::RegistryText(std::FILE *in, MarkKernel kernel, std::size_t chunk, std::size_t maxLine,
                           std::uint64_t maxBytes)
    : m_in(in), m_kernel(kernel), m_chunk(std::max<std::size_t>(chunk, 1)),
      m_maxLine(std::max<std::size_t>(maxLine, 1)), m_maxBytes(maxBytes),
      m_buf(2 * m_chunk + kMarkPad)
{
    m_buf[0] = '\n';
}

std::optional<std::string_view> RegistryText::line()
{
    std::size_t searched = m_pos;
    for (;;) {
        const void *nl = std::memchr(m_buf.data() + searched, '\n', m_end - searched);
        if (nl) {
            const std::size_t at =
                std::size_t(static_cast<const unsigned char *>(nl) - m_buf.data());
            const std::string_view text(reinterpret_cast<const char *>(m_buf.data()) + m_pos,
                                        at - m_pos);
            m_pos = at + 1;
            // Whether a long line fitted into one read or not: the same for each.
            return text.size() > m_maxLine ? std::string_view() : text;
        }
        const std::size_t offset = m_end - m_pos;
        const std::size_t passedOver = m_passedOver;
        const bool read = more();
        if (m_passedOver != passedOver)
            return std::string_view(); // a line too long to keep, gone
        if (!read) {
            if (m_pos == m_end)
                return std::nullopt;
            const std::string_view text(reinterpret_cast<const char *>(m_buf.data()) + m_pos,
                                        m_end - m_pos);
            m_pos = m_end;
            return text.size() > m_maxLine ? std::string_view() : text;
        }
        searched = m_pos + offset;
    }
}

bool RegistryText::skipToMark(std::string_view needle)
{
    std::size_t scan = m_pos;
    for (;;) {
        const bool whole = m_eof;
        // Before the end of the file, a needle or a backslash run may go on in the next chunk.
        const std::size_t to =
            whole ? m_end : std::max(scan, m_end - std::min(m_end, needle.size() + 1));
        if (to > scan) {
            const std::size_t mark = nextMark(m_buf.data(), scan, to, m_end, needle, m_kernel);
            if (mark < to) {
                m_pos = lineStart(mark);
                return true;
            }
            scan = to;
        }
        if (whole) {
            m_pos = m_end;
            return false;
        }
        m_pos = lineStart(scan);
        const std::size_t offset = scan - m_pos;
        const std::size_t passedOver = m_passedOver;
        more();
        // A line passed over holds no section to look at: the search goes on after it.
        scan = m_passedOver != passedOver ? m_pos : m_pos + offset;
    }
}

std::size_t RegistryText::lineStart(std::size_t at) const
{
    for (std::size_t i = at; i > m_pos; --i) {
        if (m_buf[i - 1] == '\n')
            return i;
    }
    return m_pos;
}

// Reads the next chunk behind what is kept; false when the file has no more. A line that has
// grown past m_maxLine is dropped first, and the file read on to its end without keeping it.
bool RegistryText::more()
{
    if (m_eof)
        return false;
    if (m_end - m_pos >= m_maxLine && !std::memchr(m_buf.data() + m_pos, '\n', m_end - m_pos)) {
        ++m_passedOver;
        for (;;) {
            m_pos = m_end = 1;
            const bool read = fill();
            if (const void *nl = std::memchr(m_buf.data() + 1, '\n', m_end - 1)) {
                m_pos = std::size_t(static_cast<const unsigned char *>(nl) - m_buf.data()) + 1;
                return true;
            }
            if (!read) {
                m_pos = m_end;
                return false;
            }
        }
    }
    if (m_buf.size() - kMarkPad - m_end < m_chunk) {
        std::memmove(m_buf.data() + 1, m_buf.data() + m_pos, m_end - m_pos);
        m_end -= m_pos - 1;
        m_pos = 1;
        if (m_buf.size() - kMarkPad - m_end < m_chunk)
            m_buf.resize(2 * m_buf.size());
    }
    return fill();
}

// One read into the room behind m_end; false when it gave nothing.
bool RegistryText::fill()
{
    if (m_eof)
        return false;
    const std::size_t room = m_buf.size() - kMarkPad - m_end;
    const std::size_t got = std::fread(m_buf.data() + m_end, 1, room, m_in);
    m_end += got;
    m_read += got;
    std::memset(m_buf.data() + m_end, 0, kMarkPad);
    if (got < room)
        m_eof = true;
    if (m_read > m_maxBytes) {
        m_tooLarge = true;
        m_eof = true;
    }
    return got > 0;
}

} // namespace veltrix
