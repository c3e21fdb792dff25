#pragma once

#include <cstdint>
#include <string>

class TTarFile;

// Kinds of entry, in the order of their numbers.
enum TTarKind : uint8_t {
    tkRegular = 0,
    tkLink = 1,
    tkSymbolicLink = 2,
    tkCharFile = 3,
    tkBlockFile = 4,
    tkDirectory = 5,
    tkFifoFile = 6,
    tkContiguous = 7,
    tkDirDump = 8,
    tkMultivol = 9,
    tkVolumeHeader = 10,
};

constexpr size_t kTarBlock = 512;
constexpr int64_t kUnixEpochDay = 25569;   // 1970-01-01 as a day count from 1899-12-30

// One archive entry. Names are byte strings as they stand in the header.
struct TTarDirRec {
    std::string Name;
    int64_t Size = 0;
    int64_t MTime = 0;            // whole seconds since 1970-01-01 00:00:00 UTC
    uint16_t Permissions = 0;     // the nine bits of 0777
    uint8_t Kind = tkRegular;
    std::string LinkName;
    int32_t UID = 0;
    int32_t GID = 0;
    std::string UserName;
    std::string GroupName;
    bool CheckSumOk = false;      // reader: stored checksum matched; writer: true
    uint16_t ModeFlags = 0;       // set-user-id 04000, set-group-id 02000, save-text 01000
    std::string Magic;
    int32_t MajorDevice = 0;
    int32_t MinorDevice = 0;
    int64_t HeaderPos = 0;        // reader: offset of the header block

    // The modification time as a day count from 1899-12-30, time of day as fraction.
    double DateTime() const { return static_cast<double>(MTime) / 86400.0 + kUnixEpochDay; }
};

// Whether entries of this kind are followed by data blocks.
bool TarKindHasData(uint8_t kind);

// Builds the header block of an entry. A time before 1970 is written as 0; a
// size or time beyond 11 octal digits uses the base-256 form.
void BuildTarHeader(const TTarDirRec& rec, unsigned char block[kTarBlock]);

// Reads a header block taken at `pos`. False when the size does not fit in 63
// bits: such a header ends the archive.
bool ParseTarHeader(const unsigned char block[kTarBlock], int64_t pos, TTarDirRec& rec);

// Writes one header block to the archive.
void WriteTarHeader(TTarFile& out, const TTarDirRec& rec);
