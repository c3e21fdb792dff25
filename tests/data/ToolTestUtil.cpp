/*
 * Records progress commands and makes repeatable test data for the tool tests.
 */
#include "ToolTestUtil.h"

#include <QRandomGenerator>

#include <vector>

void ProgressRecorder::CommandReceive(I_RJCommand* command)
{
    Entry e{command->GetId(), 0, 0};
    quint64 done = 0, total = 0;
    EXPECT_EQ(2u, command->GetCount());
    EXPECT_TRUE(command->GetUInt64(0, done));
    EXPECT_TRUE(command->GetUInt64(1, total));
    e.done = done;
    e.total = total;
    entries.push_back(e);
    if (onEach)
        onEach();
}

QStringList PartialFiles(const QString& folder)
{
    // The names start with a dot, so they are listed only with QDir::Hidden.
    return QDir(folder).entryList({QStringLiteral(".sv-*")}, QDir::Files | QDir::Hidden);
}

QByteArray RandomBytes(int size)
{
    // The extra word covers sizes that 4 doesn't divide: 5 bytes need 2 words.
    std::vector<quint32> words(static_cast<size_t>(size) / 4 + 1);
    // Seeded with the size, so equal sizes give equal bytes.
    QRandomGenerator(size).fillRange(words.data(), words.size());
    return QByteArray(reinterpret_cast<const char*>(words.data()), size);
}

QByteArray MixedBytes(int size)
{
    QByteArray text;
    for (int i = 0; text.size() < size / 2; ++i)
        text += QByteArray("line ") + QByteArray::number(i) + " of a text part that compresses well\n";
    text.truncate(size / 2);
    return text + RandomBytes(size - text.size());
}
