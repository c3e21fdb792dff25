/*
 * Reads and writes the 4-byte tag of these files and hands out their text in decoded pieces.
 */
#include "data/RJFile.h"

namespace {
constexpr char kTagType = 1;
}

C_RJFile::C_RJFile(const QString& path) : QFile(path) {}

int C_RJFile::ReadHeader()
{
    char tag[4];
    if (seek(0) && read(tag, 4) == 4 && tag[0] == 'R' && tag[1] == 'J')
        return static_cast<unsigned char>(tag[3]);
    seek(0);
    return 0;
}

bool C_RJFile::WriteHeader(quint8 version)
{
    const char tag[4] = {'R', 'J', kTagType, static_cast<char>(version)};
    return seek(0) && write(tag, 4) == 4;
}

bool C_RJFile::ReadTextLine(QString& line)
{
    // QFile::readLine ends the data with a zero byte, hence one byte more than the longest piece.
    char buffer[kMaxLineBytes + 1];
    const qint64 n = readLine(buffer, sizeof buffer);
    if (n <= 0)
        return false;
    qint64 end = n;
    while (end > 0 && (buffer[end - 1] == '\n' || buffer[end - 1] == '\r'))
        --end;
    // A blank line gives an empty text and true, so it does not end a reading loop.
    line = QString::fromUtf8(buffer, end);
    return true;
}
