#pragma once

#include <cstdint>

// The 4-byte tag 'R','J',type,version that starts enciphered buffers, command
// frames and the selection and filter files.
class C_RJHeader {
public:
    C_RJHeader(std::uint8_t type = 0, std::uint8_t version = 0);

    static C_RJHeader FromBytes(const void* bytes);    // first 4 bytes
    static C_RJHeader FromWord(std::uint32_t word);    // word in memory order

    bool IsValid() const { return m_bytes[0] == 'R' && m_bytes[1] == 'J'; }
    std::uint8_t GetType() const { return m_bytes[2]; }
    std::uint8_t GetVersion() const { return m_bytes[3]; }
    std::uint32_t GetWord() const;                     // the 4 bytes in memory order
    const std::uint8_t* Data() const { return m_bytes; }

private:
    std::uint8_t m_bytes[4];
};

// The process-wide frame header word.
void SetFrameHeader(std::uint8_t type, std::uint8_t version);
std::uint32_t GetFrameHeader();
