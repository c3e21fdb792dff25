/*
 * Checks C_RJMessageSum against a CRC-32 computed independently by Python. Each case pairs a
 * message with the bytes its mark should cover: Python sums the second, while the class gets the
 * first through repeated Add calls before Text is read.
 */
#include "mail/MessageSum.h"

#include "support/Process.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

namespace {

class MessageSumTest : public TempEnvTest {
protected:
    // Python's zlib.crc32 of the bytes, as the mark writes it.
    QString PythonCrc(const QByteArray& bytes)
    {
        WriteAll(env.Path("kept"), bytes);
        // The format gives eight upper-case digits with leading zeros, and the empty end keeps a
        // newline out of the compared text.
        const ProgramResult r = RunPython("import sys,zlib\n"
                                          "print('%08X' % zlib.crc32(open(sys.argv[1],'rb').read()), end='')\n",
                                          {env.Path("kept")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return QString::fromUtf8(r.out);
    }
};

} // namespace

// The mark is the CRC-32 of the message without the status lines
// Thunderbird rewrites in place, whatever pieces the bytes come in.
TEST_F(MessageSumTest, MarkIsTheCrcOfTheMessageWithoutThunderbirdsStatusLines)
{
    // With its padding this header is 96 bytes long, so small pieces spread it over many Add calls
    // and the skipping must last across them.
    const QByteArray keys = "X-Mozilla-Keys:" + QByteArray(80, ' ') + "\n";
    // A status name counts just in the header and just when complete, so "X-Mozilla-Status-Extra"
    // stays. Input may end in mid-line: "X-Mozilla-Keys:" is still left out, while the unfinished
    // "Subj" must still reach the sum.
    const struct {
        const char* name;
        QByteArray message;
        QByteArray kept; // the bytes the mark covers
    } cases[] = {
        {"no status lines", "From - x\nSubject: a\n\nbody\n", "From - x\nSubject: a\n\nbody\n"},
        {"status lines in any case",
         "From - x\nX-Mozilla-Status: 0001\nx-mozilla-status2: 10000000\n" + keys + "Subject: a\n\nbody\n",
         "From - x\nSubject: a\n\nbody\n"},
        {"CR LF", "From - x\r\nX-Mozilla-Status: 0009\r\nSubject: a\r\n\r\nbody\r\n",
         "From - x\r\nSubject: a\r\n\r\nbody\r\n"},
        {"a look-alike in the body", "From - x\nSubject: a\n\nX-Mozilla-Status: 0001\n",
         "From - x\nSubject: a\n\nX-Mozilla-Status: 0001\n"},
        {"another header of that name's start", "From - x\nX-Mozilla-Status-Extra: 1\n\nb",
         "From - x\nX-Mozilla-Status-Extra: 1\n\nb"},
        {"ends within a status line", "From - x\nX-Mozilla-Keys:", "From - x\n"},
        {"ends within a short line", "From - x\nSubj", "From - x\nSubj"},
        {"no header end", "From - x\nX-Mozilla-Status: 0001\nSubject: a\n", "From - x\nSubject: a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString expected = PythonCrc(c.kept);
        // Pieces of one byte split every name and every CR LF pair; the last size gives the whole
        // message in one call.
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), c.message.size()}) {
            C_RJMessageSum sum;
            for (qsizetype at = 0; at < c.message.size(); at += piece)
                sum.Add(c.message.mid(at, piece));
            EXPECT_EQ(sum.Text(), expected) << "pieces of " << piece;
        }
    }
}
