/*
 * Turns a raw message into the record the mail store keeps, with its texts narrowed to
 * Windows-1252 bytes. MessagePropsOf parses the headers once and decodes the subject before
 * stripping prefixes, so that an encoded "Re:" is found too.
 */
#include "MessageProps.h"

#include "MessageHeaders.h"

#include "tarlib/TarNames.h"

#include <QList>

namespace {

constexpr qint64 kSecondsFrom1601To1970 = 11644473600LL;

QByteArray withoutPrefixes(QByteArray subject)
{
    static const QList<QByteArray> prefixes = {"re:", "fw:", "fwd:", "tr:"};
    // Passes repeat until one cuts nothing: in "Fwd: Re: x" the blank left after "Fwd:" hides
    // "Re:" until the next trim.
    for (bool cut = true; cut;) {
        cut = false;
        subject = subject.trimmed();
        for (const QByteArray& prefix : prefixes) {
            if (subject.left(prefix.size()).toLower() == prefix) {
                subject = subject.mid(prefix.size());
                cut = true;
            }
        }
    }
    return subject;
}

QByteArray displayName(const QByteArray& from)
{
    // Without '<' the length is 0, so the name is empty and the whole value serves as the address.
    QByteArray name = from.left(qMax<qsizetype>(from.indexOf('<'), 0)).trimmed();
    if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
        name = name.mid(1, name.size() - 2);
    return name.isEmpty() ? MessageHeaders::Address(from) : MessageHeaders::DecodeWords(name, ToCp1252);
}

} // namespace

QByteArray ToCp1252(const QString& text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        char byte = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            byte = char(u);
        } else {
            // Bytes 0x80 to 0x9F are decoded in turn to find the one that gives this character.
            for (int b = 0x80; b < 0xA0; ++b) {
                if (QString::fromStdString(Cp1252ToUtf8(std::string(1, char(b)))) == QString(c))
                    byte = char(b);
            }
        }
        out += byte;
    }
    return out;
}

plat::OEMessageProps MessagePropsOf(const QByteArray& message, uint64_t fileTime)
{
    const MessageHeaders headers(message);
    plat::OEMessageProps props;
    props.subject = withoutPrefixes(MessageHeaders::DecodeWords(headers.Value("subject"), ToCp1252)).toStdString();
    props.sender = displayName(headers.Value("from")).toStdString();
    const QDateTime date = headers.Date();
    // Ticks of 100 ns since 1601: second 0 of 1970 gives 116444736000000000.
    props.timeSent = date.isValid() ? uint64_t(date.toSecsSinceEpoch() + kSecondsFrom1601To1970) * 10000000ULL : fileTime;
    props.size = uint32_t(message.size());
    if (headers.HasAttachments())
        props.flags = plat::kOEMessageAttachments;
    return props;
}
