#pragma once

// The enciphered buffer, the one format for data enciphered at rest:
//   bytes 0-3  tag 'R','J',6,2
//   bytes 4-7  plaintext length L, unsigned 32-bit big-endian (version 1: little-endian, read only)
//   bytes 8-   plaintext padded with zeros to a multiple of 8, each 8-byte block
//              enciphered alone with two-key Triple-DES (ECB) under the build's buffer keys.

#include <QByteArray>
#include <QString>

#include <optional>

// The enciphered buffer of length bytes; empty (with a level-1 log line) when
// the input is null or empty.
QByteArray CryptBuffer(const char* input, qsizetype length);
QByteArray CryptBuffer(const QByteArray& input);

// The plaintext of an enciphered buffer; nothing when the input is no
// well-formed buffer (short, not a multiple of 8, bad tag, type or version,
// or a length field beyond the data). Nothing is read outside the input.
std::optional<QByteArray> DeCryptBuffer(const char* input, qsizetype length);
std::optional<QByteArray> DeCryptBuffer(const QByteArray& input);

// As DeCryptBuffer, and nothing either when the padding after the plaintext
// is not the zeros CryptBuffer writes: damage to a last block that holds few
// plaintext bytes then fails even where those bytes decipher unchanged.
std::optional<QByteArray> DeCryptWholeBuffer(const QByteArray& input);

// The same format over the UTF-8 bytes of a text; DeCryptText gives "" on failure.
QByteArray CryptText(const QString& text);
QString DeCryptText(const char* input, qsizetype length);
QString DeCryptText(const QByteArray& input);
