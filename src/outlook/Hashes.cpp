/*
 * Computes each digest with one library call over the whole input and returns it in a new vector
 * whose size is fixed by the algorithm.
 */
#include "outlook/Hashes.h"

#include <cryptopp/ripemd.h>
#include <mbedtls/md5.h>

namespace outlook {

std::vector<uint8_t> THash_MD5::Digest(const uint8_t* data, size_t length) const
{
    std::vector<uint8_t> digest(16);
    mbedtls_md5_ret(data, length, digest.data());
    return digest;
}

std::vector<uint8_t> THash_RipeMD256::Digest(const uint8_t* data, size_t length) const
{
    CryptoPP::RIPEMD256 hash;
    std::vector<uint8_t> digest(CryptoPP::RIPEMD256::DIGESTSIZE);
    hash.CalculateDigest(digest.data(), data, length);
    return digest;
}

} // namespace outlook
