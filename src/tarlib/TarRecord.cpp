/*
 * Converts between TTarDirRec and the 512-byte header block of an archive entry. BuildTarHeader
 * zero-fills the block, places text and numbers at fixed offsets and computes the checksum last,
 * since it covers the other fields. ParseTarHeader reads the same offsets back and recomputes the
 * sum with the same HeaderSum, so a change to the layout constants affects both directions. The
 * Put helpers rely on the zero fill for their terminators, while the Get helpers accept fields
 * with or without a NUL.
 */
#include "tarlib/TarRecord.h"

#include "tarlib/TarFile.h"

#include <cstring>
#include <limits>

namespace {

constexpr size_t kNameOff = 0, kNameLen = 100;
constexpr size_t kModeOff = 100, kUidOff = 108, kGidOff = 116, kShortLen = 8;
constexpr size_t kSizeOff = 124, kTimeOff = 136, kLongLen = 12;
constexpr size_t kSumOff = 148;
constexpr size_t kKindOff = 156;
constexpr size_t kLinkOff = 157;
constexpr size_t kMagicOff = 257, kMagicLen = 8;
constexpr size_t kUserOff = 265, kGroupOff = 297, kOwnerLen = 32;
constexpr size_t kMajorOff = 329, kMinorOff = 337;
constexpr size_t kSummedBytes = 345;   // bytes 345-511 are never written nor read

constexpr char kKindChars[] = "01234567DMV";
constexpr uint64_t kMaxOctal11 = 077777777777ull;

// Copies at most `width` bytes and adds no terminator: shorter text ends at the zeros already in
// the block, and text of full width has no NUL at all.
void PutText(unsigned char* field, size_t width, const std::string& text)
{
    std::memcpy(field, text.data(), std::min(width, text.size()));
}

// Lowest `digits` octal digits, leading zeros as blanks, the last digit always
// written; then a blank (and the NUL that the zero-filled block already holds).
void PutOctal(unsigned char* field, size_t digits, uint64_t value)
{
    // Fills from the right. With six digits, 0644 becomes "000644", then the loop below blanks the
    // leading zeros to give "   644". That loop stops before the last digit, so 0 still shows as a
    // single "0".
    for (size_t i = digits; i-- > 0;) {
        field[i] = static_cast<unsigned char>('0' + (value & 7));
        value >>= 3;
    }
    for (size_t i = 0; i + 1 < digits && field[i] == '0'; ++i)
        field[i] = ' ';
    field[digits] = ' ';
}

void PutShort(unsigned char* field, uint64_t value) { PutOctal(field, 6, value); }

// 11 octal digits and a blank, or for larger values the base-256 form: 0x80
// then the value big-endian in the remaining 11 bytes.
void PutLong(unsigned char* field, uint64_t value)
{
    if (value <= kMaxOctal11) {
        PutOctal(field, 11, value);
        return;
    }
    // The fill supplies the leading zero bytes, because the loop stops once the value is used up.
    // 2^33 needs twelve octal digits, so it comes here and ends up as 0x02 in byte 7 with zeros in
    // bytes 8 to 11.
    std::memset(field, 0, kLongLen);
    field[0] = 0x80;
    for (size_t i = kLongLen; i-- > 1 && value != 0;) {
        field[i] = static_cast<unsigned char>(value & 0xFF);
        value >>= 8;
    }
}

std::string GetText(const unsigned char* field, size_t width)
{
    const void* nul = std::memchr(field, 0, width);
    const size_t len = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - field) : width;
    return std::string(reinterpret_cast<const char*>(field), len);
}

bool IsTrimmed(unsigned char c) { return c <= ' ' || c == 0x7F; }

// Octal digits after trimming blanks and control characters, up to the first
// blank; other characters are taken as they come. Returns false when a
// base-256 value needs more than 64 bits.
bool GetNumber(const unsigned char* field, size_t width, uint64_t& value)
{
    value = 0;
    if (field[0] == 0x80) {
        for (size_t i = 1; i < width; ++i) {
            // A non-zero top byte would be lost by the next shift, so the value no longer fits in
            // 64 bits.
            if (value >> 56)
                return false;
            value = (value << 8) | field[i];
        }
        return true;
    }
    size_t end = 0;
    while (end < width && field[end] != 0)
        ++end;
    size_t begin = 0;
    while (begin < end && IsTrimmed(field[begin]))
        ++begin;
    while (end > begin && IsTrimmed(field[end - 1]))
        --end;
    // "   644 " has been trimmed to "644" and gives (6 * 8 + 4) * 8 + 4 = 420. A field of blanks
    // leaves nothing to loop over and yields 0.
    for (size_t i = begin; i < end && field[i] != ' '; ++i)
        value = value * 8 + static_cast<uint64_t>(static_cast<int>(field[i]) - '0');
    return true;
}

// The result of GetNumber can be ignored: an 8-byte field has at most seven base-256 bytes, 56
// bits, which cannot overflow.
uint64_t GetSmall(const unsigned char* field)
{
    uint64_t v = 0;
    GetNumber(field, kShortLen, v);
    return v;
}

// The bytes summed with the checksum field counted as blanks.
unsigned HeaderSum(const unsigned char* block)
{
    // Eight blanks of 32 count as 256. Since the stored checksum bytes are skipped, the sum is the
    // same before and after the checksum is written.
    unsigned sum = kShortLen * ' ';
    for (size_t i = 0; i < kSumOff; ++i)
        sum += block[i];
    for (size_t i = kSumOff + kShortLen; i < kSummedBytes; ++i)
        sum += block[i];
    return sum;
}

// The position in kKindChars is the TTarKind number, so the two must keep the same order: 'D' is
// at 8, tkDirDump. NUL is tested first because strchr would find the string's terminator and
// return 11. Unknown characters count as regular files.
uint8_t KindOf(unsigned char c)
{
    const char* p = c ? std::strchr(kKindChars, c) : nullptr;
    return p ? static_cast<uint8_t>(p - kKindChars) : static_cast<uint8_t>(tkRegular);
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ')
        ++b;
    while (e > b && s[e - 1] == ' ')
        --e;
    return s.substr(b, e - b);
}

} // namespace

bool TarKindHasData(uint8_t kind)
{
    switch (kind) {
    case tkRegular: case tkCharFile: case tkBlockFile:
    case tkContiguous: case tkDirDump: case tkMultivol:
        return true;
    default:
        return false;
    }
}

void BuildTarHeader(const TTarDirRec& rec, unsigned char block[kTarBlock])
{
    // Must come first: the text and octal fields take their closing NULs from this fill.
    std::memset(block, 0, kTarBlock);
    PutText(block + kNameOff, kNameLen, rec.Name);
    PutShort(block + kModeOff, (rec.Permissions & 0777u) | (rec.ModeFlags & 07000u));
    // Going through uint32_t keeps a negative id from being sign-extended; PutOctal then keeps the
    // low 18 bits, so -1 is written as 777777.
    PutShort(block + kUidOff, static_cast<uint32_t>(rec.UID));
    PutShort(block + kGidOff, static_cast<uint32_t>(rec.GID));
    PutLong(block + kSizeOff, rec.Size > 0 ? static_cast<uint64_t>(rec.Size) : 0);
    // A missing time and one before 1970 are both written as the epoch.
    PutLong(block + kTimeOff, rec.MTime > 0 ? static_cast<uint64_t>(rec.MTime) : 0);
    // A kind beyond the table leaves the byte zero, which KindOf reads back as a regular file.
    if (rec.Kind <= tkVolumeHeader)
        block[kKindOff] = static_cast<unsigned char>(kKindChars[rec.Kind]);
    PutText(block + kLinkOff, kNameLen, rec.LinkName);
    // The added blanks fill the field to its full eight bytes, "ustar" followed by three blanks;
    // ParseTarHeader trims them off again.
    PutText(block + kMagicOff, kMagicLen, rec.Magic + "        ");
    PutText(block + kUserOff, kOwnerLen, rec.UserName);
    PutText(block + kGroupOff, kOwnerLen, rec.GroupName);
    PutShort(block + kMajorOff, static_cast<uint32_t>(rec.MajorDevice));
    PutShort(block + kMinorOff, static_cast<uint32_t>(rec.MinorDevice));
    std::memset(block + kSumOff, ' ', kShortLen);
    // The sum stays below 345 * 255 = 87975, so six octal digits are enough. PutOctal leaves the
    // last byte of the field as the blank set above, hence the explicit NUL that follows.
    PutShort(block + kSumOff, HeaderSum(block));
    block[kSumOff + 7] = 0;
}

bool ParseTarHeader(const unsigned char block[kTarBlock], int64_t pos, TTarDirRec& rec)
{
    uint64_t size = 0, time = 0;
    // Checked before `rec` is touched, so a refused header leaves the caller's record as it was.
    if (!GetNumber(block + kSizeOff, kLongLen, size)
        || size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        return false;
    GetNumber(block + kTimeOff, kLongLen, time);

    rec = TTarDirRec{};
    rec.HeaderPos = pos;
    rec.Name = GetText(block + kNameOff, kNameLen);
    rec.Size = static_cast<int64_t>(size);
    rec.MTime = static_cast<int64_t>(time);
    const uint64_t mode = GetSmall(block + kModeOff);
    rec.Permissions = static_cast<uint16_t>(mode & 0777u);
    rec.ModeFlags = static_cast<uint16_t>(mode & 07000u);
    rec.Kind = KindOf(block[kKindOff]);
    rec.LinkName = GetText(block + kLinkOff, kNameLen);
    rec.UID = static_cast<int32_t>(GetSmall(block + kUidOff));
    rec.GID = static_cast<int32_t>(GetSmall(block + kGidOff));
    rec.UserName = GetText(block + kUserOff, kOwnerLen);
    rec.GroupName = GetText(block + kGroupOff, kOwnerLen);
    rec.Magic = Trim(GetText(block + kMagicOff, kMagicLen));
    rec.MajorDevice = static_cast<int32_t>(GetSmall(block + kMajorOff));
    rec.MinorDevice = static_cast<int32_t>(GetSmall(block + kMinorOff));
    // A mismatch is only recorded here and the function still returns true; the caller has to look
    // at CheckSumOk.
    rec.CheckSumOk = (GetSmall(block + kSumOff) & 0xFFFF) == (HeaderSum(block) & 0xFFFF);
    return true;
}

void WriteTarHeader(TTarFile& out, const TTarDirRec& rec)
{
    unsigned char block[kTarBlock];
    BuildTarHeader(rec, block);
    out.Write(block, kTarBlock);
}
