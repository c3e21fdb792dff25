/*
 * Packs a four-byte tag, 'R', 'J', type and version, and converts it to and from a word by copying
 * memory, so the byte order stays as stored.
 */
#include "base/Header.h"

#include <atomic>
#include <cstring>

C_RJHeader::C_RJHeader(std::uint8_t type, std::uint8_t version)
    : m_bytes{'R', 'J', type, version}
{
}

C_RJHeader C_RJHeader::FromBytes(const void* bytes)
{
    C_RJHeader h;
    std::memcpy(h.m_bytes, bytes, 4);
    return h;
}

C_RJHeader C_RJHeader::FromWord(std::uint32_t word)
{
    return FromBytes(&word);
}

std::uint32_t C_RJHeader::GetWord() const
{
    std::uint32_t word;
    std::memcpy(&word, m_bytes, 4);
    return word;
}

namespace {
// Atomic, so threads read a whole tag; type 2, version 0 until set.
std::atomic<std::uint32_t> g_frameHeader{C_RJHeader(2, 0).GetWord()};
}

void SetFrameHeader(std::uint8_t type, std::uint8_t version)
{
    g_frameHeader.store(C_RJHeader(type, version).GetWord());
}

std::uint32_t GetFrameHeader()
{
    return g_frameHeader.load();
}
