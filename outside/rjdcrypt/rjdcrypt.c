/* Stand-in of the outside cipher library. Its stored texts are our own
 * reversible encoding: two lower-case hex digits per byte of the clear text,
 * each byte XORed with 0x5A first. */
#include <stddef.h>
#include <string.h>

#define RJD_EXPORT __attribute__((visibility("default")))

static int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/* The clear text of a stored text; "" for a text that is not in the encoding.
 * The answer stays valid until the calling thread's next call. */
RJD_EXPORT const char* cryptstring(int mode, const char* stored)
{
    static __thread char clear[1024];
    size_t length;
    size_t i;
    (void)mode;
    clear[0] = '\0';
    if (stored == NULL)
        return clear;
    length = strlen(stored);
    if (length % 2 != 0 || length / 2 >= sizeof clear)
        return clear;
    for (i = 0; i < length / 2; ++i) {
        const int high = hexValue(stored[2 * i]);
        const int low = hexValue(stored[2 * i + 1]);
        if (high < 0 || low < 0) {
            clear[0] = '\0';
            return clear;
        }
        clear[i] = (char)(((high << 4) | low) ^ 0x5A);
    }
    clear[length / 2] = '\0';
    return clear;
}
