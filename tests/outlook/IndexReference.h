#pragma once

#include "outlook/Hashes.h"
#include "support/Process.h"
#include "support/TempEnv.h"

#include <QStringList>

#include <gtest/gtest.h>

// The index's plain lines as the Python model of the cipher reads them.
inline QStringList PlainIndex(const TempEnv& env, const QString& index, const QString& password = "Quintel")
{
    const QString plain = env.Path("plain-index");
    // Key A: the first 24 bytes of the password's RIPEMD-256 digest, which
    // Python lacks (the hash is checked against published vectors).
    const QByteArray utf8 = password.toUtf8();
    const std::vector<uint8_t> digest = outlook::THash_RipeMD256().Digest(
        reinterpret_cast<const uint8_t*>(utf8.constData()), size_t(utf8.size()));
    const QString keyA = QByteArray(reinterpret_cast<const char*>(digest.data()), 24).toHex();
    const ProgramResult r = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + "/tests/outlook/index_cipher_reference.py",
                          "decipher", keyA, password, index, plain});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QByteArray bytes = ReadAll(plain);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    QStringList lines = QString::fromUtf8(bytes).split("\r\n");
    lines.removeLast();
    return lines;
}
