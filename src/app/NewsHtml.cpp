/*
 * Copies a page line by line to the same path without its extension, putting the local news folder
 * before the references that pass IsSafeNewsName(). Each line goes through RewriteAttribute()
 * twice, and both passes append to one list of names, which becomes the result.
 */
#include "app/NewsHtml.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"

#include <QFile>

namespace {

// A longer line is processed in several pieces.
constexpr qint64 kMaxLinePiece = 102399;

// Rewrites every value opened by `opening` (matched without regard to case)
// in the line; safe values are appended to `names`.
QByteArray RewriteAttribute(const QByteArray& line, const char* opening, const QByteArray& newsFolder,
                            QStringList& names)
{
    // Lowercasing keeps the length, so offsets found here also fit the original line, whose case
    // is preserved in the output.
    const QByteArray lowerLine = line.toLower();
    const QByteArray key(opening);
    QByteArray out;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype found = lowerLine.indexOf(key, pos);
        if (found < 0)
            break;
        const qsizetype valueStart = found + key.size();
        const qsizetype close = line.indexOf('"', valueStart);
        if (close < 0)
            break;   // no closing quote: the rest is copied as it stands
        const QByteArray value = line.mid(valueStart, close - valueStart);
        out += line.mid(pos, valueStart - pos);
        if (IsSafeNewsName(value)) {
            out += newsFolder + value;
            names.append(QString::fromLatin1(value));
        } else {
            out += value;
            if (LogEnabled(1))
                LogText(1, QStringLiteral("-Error-RewriteNewsHtml() > unsafe reference left unchanged: ")
                               + QString::fromLatin1(value));
        }
        // Resumes at the closing quote, which is copied with the next stretch. In <img
        // src="a.gif"> the key is found at 5, the value starts at 10 and the quote is at 15.
        pos = close;
    }
    out += line.mid(pos);
    return out;
}

} // namespace

bool IsSafeNewsName(const QByteArray& name)
{
    if (name.isEmpty() || name.contains(".."))
        return false;
    // Empty segments rule out a leading, doubled or trailing slash: "a/b.gif" passes, "/a", "a//b"
    // and "a/" do not. A full web address fails too, as ':' is not allowed.
    for (const QByteArray& segment : name.split('/')) {
        if (segment.isEmpty() || segment == "..")
            return false;
        for (char c : segment) {
            const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                            || c == '.' || c == '_' || c == '-';
            if (!ok)
                return false;
        }
    }
    return true;
}

QStringList RewriteNewsHtml(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // Also refuses a dot that belongs to a folder or starts the file name: "/x/home.html" gives
    // "/x/home", but "/x/.html" would leave no name.
    if (dot <= slash + 1)
        return {};
    const QString outputPath = path.left(dot);
    // Removed before the input is checked, so a failed run does not pass off an earlier page as
    // new.
    RemoveFile(outputPath);

    QFile input(path);
    if (!FileExists(path) || !input.open(QIODevice::ReadOnly))
        return {};
    QFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};

    const QByteArray newsFolder = QFile::encodeName(GetUserDataPath() + QStringLiteral("news/"));
    QStringList names;
    QByteArray buffer(kMaxLinePiece + 1, '\0');   // one piece of a line and its NUL
    for (;;) {
        const qint64 n = input.readLine(buffer.data(), buffer.size());
        if (n <= 0)
            break;
        const QByteArray line(buffer.constData(), n);
        QByteArray rewritten = RewriteAttribute(line, "src=\"", newsFolder, names);
        rewritten = RewriteAttribute(rewritten, "background=\"", newsFolder, names);
        output.write(rewritten);
    }
    return names;
}
