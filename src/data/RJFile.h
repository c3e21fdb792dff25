#pragma once

#include <QFile>
#include <QString>

// A file that starts with the 4-byte tag 'R','J',1,version: the selection and
// filter files.
class C_RJFile : public QFile {
public:
    explicit C_RJFile(const QString& path);

    // The version byte when the file starts with 'R','J' (the type byte is not
    // tested), the file then positioned after the tag; otherwise 0, positioned
    // at the start.
    int ReadHeader();
    // Writes 'R','J',1,version at the start.
    bool WriteHeader(quint8 version);

    // Longest piece of a line that the readers of these files take at once.
    static constexpr int kMaxLineBytes = 16383;
    // The next piece of a line, at most kMaxLineBytes bytes, decoded from UTF-8
    // with its trailing CR and LF removed. False at the end of the file.
    bool ReadTextLine(QString& line);
};
