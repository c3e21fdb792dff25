#pragma once

#include "support/TempEnv.h"

#include <QDir>
#include <QString>

#include <string>

inline std::string Std(const QString& s) { return s.toStdString(); }

// Files of a folder that the extraction left behind under a temporary name.
inline QStringList TemporaryLeftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral(".rjtar-*")}, QDir::Files | QDir::Hidden);
}

// A tar header block as our writer builds it, for hand-made archives.
QByteArray HeaderBlock(const std::string& name, int64_t size, char kind = '0', int64_t mtime = 0);
// The data blocks of `data`, zero-filled to a whole block.
QByteArray DataBlocks(const QByteArray& data);
inline QByteArray ZeroBlock() { return QByteArray(512, '\0'); }
