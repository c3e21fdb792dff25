// Arbitrary bytes through both header decoders; each output stays within the
// length the decoder computed from its input.
#include "mail/MailDecoders.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(bytes), qsizetype(size));
    if (Base64Decode(input).size() > input.size())
        std::abort();
    if (QuotedPrintableDecode(input).size() > input.size())
        std::abort();
    return 0;
}
