#include "mail/MailDecoders.h"

#include "support/Process.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Case {
    const char* input;
    QByteArray expected;
};

void ExpectTable(QByteArray (*decode)(const QByteArray&), const std::vector<Case>& cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(decode(QByteArray(c.input)).toHex(' '), c.expected.toHex(' ')) << "input: " << c.input;
}

} // namespace

TEST(Base64DecodeTest, StandardAndKeptDepartures)
{
    ExpectTable(Base64Decode, {
        {"", ""},
        {"QUJD", "ABC"},
        {"QQ==", "A"},
        {"QQ==\r\n", "A"},
        {"QUI=", "AB"},
        {"Q U\tJ\nD", "ABC"},                        // blanks and breaks inside are skipped
        {"Y2Fmw6k=", "caf\xc3\xa9"},
        // Departures kept because record texts depend on them:
        {"QQ\n==", QByteArray("A\0", 2)},             // the break ends the text read
        {"QUI", QByteArray("AB\0", 3)},               // unpadded: one byte more
        {"QQ", QByteArray("A\0", 2)},
        {"QQ==QUJD", QByteArray("A\0\0ABC", 6)},      // '=' inside is the value 0
        {"====", ""},                                 // trimming stops at length 0
        {"\r\n\r\n", ""},
        {"!!!!", ""},                                 // nothing of the alphabet
        {"Q", QByteArray("@", 1)},                    // a lone value: its six bits
    });
}

TEST(QuotedPrintableDecodeTest, StandardAndKeptDepartures)
{
    ExpectTable(QuotedPrintableDecode, {
        {"", ""},
        {"a=3Db", "a=b"},
        {"caf=E9", "caf\xe9"},
        {"line=\r\nnext", "linenext"},
        {"line=\nnext", "linenext"},
        {"trailing  \nhard\r\nbreaks", "trailing  \nhard\r\nbreaks"},
        // Departures kept:
        {"a=3db", "a3db"},            // lower-case hex is not decoded, the '=' dropped
        {"x=", "x"},
        {"x=\n", "x\n"},              // a '=' among the last two bytes is dropped
        {"x=4", "x4"},
        {"a=G1b", "aG1b"},
        {"==41", "A"},                // a stray '=' is dropped, the next one decodes
    });
}

namespace {

// Python's decoder over each input (given and answered as hex lines).
QList<QByteArray> PythonDecoded(const char* call, const QList<QByteArray>& inputs)
{
    QByteArray hexLines;
    for (const QByteArray& input : inputs)
        hexLines += input.toHex() + '\n';
    const ProgramResult run = RunProgram(PythonProgram(),
                                         {QStringLiteral("-c"),
                                          QStringLiteral("import sys, binascii, quopri\n"
                                                         "for line in sys.stdin.read().split('\\n')[:-1]:\n"
                                                         "    print(%1(bytes.fromhex(line)).hex())\n")
                                              .arg(QLatin1String(call))},
                                         hexLines);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    QList<QByteArray> out = run.out.split('\n');
    out.removeLast();
    return out;
}

} // namespace

// Inputs inside the standard decode as Python's decoders do.
TEST(MailDecodersOutsideTest, EqualToPython)
{
    std::mt19937 rng(17);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    QList<QByteArray> base64Inputs, qpInputs;
    for (int n = 0; n < 60; ++n) {
        QByteArray raw;
        for (int i = pick(60); i > 0; --i)
            raw.append(char(pick(256)));
        // Blanks and line breaks inside the text, never right before the padding.
        QByteArray encoded = raw.toBase64();
        const int groups = int(encoded.size() / 4);
        for (int k = pick(6); k > 0 && groups > 1; --k)
            encoded.insert(pick((groups - 1) * 4), " \t\n\r"[pick(4)]);
        if (pick(2))
            encoded.append("\r\n");
        base64Inputs.append(encoded);

        // Upper-case escapes, soft and hard breaks, no stray '='.
        QByteArray qp;
        for (int i = pick(30); i > 0; --i) {
            switch (pick(5)) {
            case 0: qp += '=' + QByteArray::number(0x100 | pick(256), 16).mid(1).toUpper(); break;
            case 1: qp += pick(2) ? "=\n" : "=\r\n"; break;
            case 2: qp += '\n'; break;
            default: qp += char('a' + pick(26)); qp += char('A' + pick(26)); break;
            }
        }
        qpInputs.append(qp + "end");
    }
    const QList<QByteArray> base64 = PythonDecoded("binascii.a2b_base64", base64Inputs);
    ASSERT_EQ(base64.size(), base64Inputs.size());
    for (qsizetype i = 0; i < base64Inputs.size(); ++i)
        EXPECT_EQ(Base64Decode(base64Inputs[i]).toHex(), base64[i]) << base64Inputs[i].toStdString();
    const QList<QByteArray> qp = PythonDecoded("quopri.decodestring", qpInputs);
    ASSERT_EQ(qp.size(), qpInputs.size());
    for (qsizetype i = 0; i < qpInputs.size(); ++i)
        EXPECT_EQ(QuotedPrintableDecode(qpInputs[i]).toHex(), qp[i]) << qpInputs[i].toStdString();
}
