#pragma once

#include <QByteArray>

// The decoders of the encoded words in mail headers. Their results become
// record texts, which are compare keys: every departure from the standard
// below is kept on purpose, so that keys stay what earlier backups stored.

// Base64. Trailing '=' and line ends are trimmed first (a line end also ends
// the text that is read, so a '=' before it counts as data); bytes outside the
// alphabet are skipped; '=' inside the text is the value 0. Output length =
// characters kept - groups of four, so an unpadded last group of two or three
// characters gives one byte more than the standard.
QByteArray Base64Decode(const QByteArray& input);

// Quoted-printable. "=\n" and "=\r\n" are soft breaks; '=' and two upper-case
// hex digits give that byte; any other '=' is dropped (also one among the last
// two bytes, so "x=\n" gives "x\n"); lower-case hex stays undecoded.
QByteArray QuotedPrintableDecode(const QByteArray& input);
