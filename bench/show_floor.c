/* The floor of `veltrix-cli show --json FILE...`: one process that does only what the command
 * cannot avoid. It opens, reads and closes each file (one open, one read, one close), and writes
 * BYTES bytes to standard output, spread over the files as the command's output is (after the
 * k-th of N files, BYTES * k / N bytes in all), through a buffer of WRITE_SIZE bytes that goes
 * out when full and at the end: the writes a plain buffered writer of that size makes, of the
 * size the command writes in. No text is made and nothing is looked at.
 *
 *   show_floor BYTES WRITE_SIZE FILE...
 */

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char *out;
static size_t outSize, outUsed;

static void flush(void)
{
    size_t done = 0;
    while (done < outUsed) {
        const ssize_t n = write(1, out + done, outUsed - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            perror("show_floor: write");
            exit(1);
        }
        done += (size_t)n;
    }
    outUsed = 0;
}

/* Appends `count` bytes, copied as a writer copies its text into its buffer. */
static void put(const char *from, size_t fromSize, size_t count)
{
    while (count > 0) {
        size_t n = outSize - outUsed;
        if (n > count)
            n = count;
        if (n > fromSize)
            n = fromSize;
        memcpy(out + outUsed, from, n);
        outUsed += n;
        count -= n;
        if (outUsed == outSize)
            flush();
    }
}

int main(int argc, char **argv)
{
    if (argc < 4) {
        fprintf(stderr, "Usage: show_floor BYTES WRITE_SIZE FILE...\n");
        return 2;
    }
    const unsigned long long bytes = strtoull(argv[1], NULL, 10);
    outSize = strtoul(argv[2], NULL, 10);
    if (outSize == 0)
        outSize = 1;
    out = malloc(outSize);
    static char text[16384]; /* what is copied: any bytes */
    memset(text, ' ', sizeof text);
    static char file[65536];
    const int files = argc - 3;
    unsigned long long written = 0;
    if (!out)
        return 1;
    for (int i = 0; i < files; ++i) {
        const int fd = open(argv[3 + i], O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            if (read(fd, file, sizeof file) < 0)
                perror("show_floor: read");
            close(fd);
        }
        const unsigned long long upTo = bytes * (unsigned long long)(i + 1) / (unsigned)files;
        put(text, sizeof text, (size_t)(upTo - written));
        written = upTo;
    }
    flush();
    return 0;
}
