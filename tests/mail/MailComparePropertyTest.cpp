#include "mail/DataMail.h"
#include "mail/DataMailContainer.h"
#include "mail/ListedMail.h"

#include "data/CompareProperty.h"
#include "data/DataTestItems.h"
#include "data/ListingLines.h"
#include "data/Compare.h"
#include "data/DataLVFormat.h"
#include "data/RJBackVaultFile.h"
#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

QString Escaped(QString text) { return text.replace(QLatin1Char('|'), QStringLiteral("||")); }

// Small alphabets, so that keys collide in every field.
struct MailFields {
    explicit MailFields(std::mt19937& rng) : rng(rng) {}
    QString Pick(std::initializer_list<const char*> items)
    {
        return QString::fromUtf8(*(items.begin() + rng() % items.size()));
    }
    QString Folder() { return Pick({"Inbox", "inbox", "Sent", "\xc3\x84rger", "a|b", "Z", "In/Sub"}); }
    QString Subject() { return Pick({"Hi", "hi", "Re: x", "a|b", "caf\xc3\xa9", "", "[no subject]"}); }
    QString Sender() { return Pick({"a@b", "A@b", "x", "[Unknown]", "u||v"}); }
    QString Size() { return Pick({"100", "99", "5", "3250"}); }
    QString Date() { return Pick({"03-06-2008 14:05:09", "01-01-1970 00:00:00", "2008-06-03 14:05:09"}); }
    QString Mark() { return Pick({"0000000A", "0000000B", "0000000C", "0000000D", "0000000E"}); }
    std::mt19937& rng;
};

// One mail line of the listing (13 or 14 fields), with the message's mark in
// its version when it has one.
struct ListedMail {
    int code;
    QString folder, size, subject, sender, date, mark;
    QString Key() const
    {
        return QStringList{QString::number(code), folder, size, subject, sender, date}.join('|');
    }
    QString Line(bool version) const
    {
        return QStringLiteral("1|%1|%2|%3|%4|%5|%6|0|mref|a|b|1|c%7\n")
            .arg(code)
            .arg(Escaped(folder), size, Escaped(subject), Escaped(sender), date,
                 mark.isEmpty() ? (version ? QStringLiteral("|2") : QString()) : QStringLiteral("|2#") + mark);
    }
};

class MailComparePropertyTest : public TempEnvTest {};

} // namespace

// For every local mail item the compare's binary search over the sorted
// listing finds a line exactly when a scan of every line finds one. The lines
// of one key all carry marks or none does: a line without one stands for
// every message that looks like it, so none of them is stored again.
TEST_F(MailComparePropertyTest, BinarySearchAgreesWithAScanOfEveryLine)
{
    for (unsigned seed = 1; seed <= 30; ++seed) {
        std::mt19937 rng(seed);
        MailFields pick(rng);
        ListingLineMaker files(seed);
        std::vector<ListedMail> listed;
        QString listing;
        for (int n = 0; n < 120; ++n) {
            const int r = int(rng() % 10);
            if (r < 6) {
                ListedMail m{5 + int(rng() % 5), pick.Folder(), pick.Size(), pick.Subject(), pick.Sender(), pick.Date()};
                if (m.code != 7)
                    m.folder = QStringLiteral("Client/") + m.folder;
                // A message that looks like one listed, with other content.
                if (!listed.empty() && rng() % 3 == 0)
                    m = listed[rng() % listed.size()];
                if (qHash(m.Key()) % 2)
                    m.mark = pick.Mark();
                listed.push_back(m);
                listing += m.Line(rng() % 2);
            } else if (r < 8) {
                listing += files.FileLine();
            } else {
                // Lines that make no item: other codes, short lines.
                listing += pick.Pick({"1|4|Inbox|1|s|f|d|0|r|a|b|1|c\n", "1|05|Inbox|1|s|f|d|0|r|a|b|1|c\n",
                                      "1|10|Inbox|1|s|f|d|0|r|a|b|1|c\n", "1|7|Inbox|1|s|f|d|0|r|a|b\n",
                                      "1|8|x\n", "garbage\n"});
            }
        }

        // Local items: half of them carry a listed line's key, the rest are random.
        C_RJDataMailContainer local;
        for (int i = 0; i < 80; ++i) {
            C_RJDataMailInfo record;
            if (!listed.empty() && rng() % 2) {
                const ListedMail& m = listed[rng() % listed.size()];
                record.code = m.code;
                record.folder = m.code == 7 ? QLatin1Char('/') + m.folder : m.folder;
                record.subject = m.subject;
                record.sender = m.sender;
                record.size = m.size;
                record.date = m.date;
                record.mark = rng() % 2 ? m.mark : pick.Mark();
                if (m.code == 9) {
                    // An Eudora message is listed with its estimated size.
                    record.estimatedSize = m.size;
                    record.size = QStringLiteral("2000");
                }
            } else {
                record.code = 5 + int(rng() % 5);
                record.folder = (record.code == 7 ? QStringLiteral("/") : QStringLiteral("Client/")) + pick.Folder();
                record.subject = pick.Subject();
                record.sender = pick.Sender();
                record.size = pick.Size();
                record.date = pick.Date();
                record.mark = rng() % 4 ? pick.Mark() : QString();
            }
            record.messageId = i;   // tells the items apart; no part of the key
            ASSERT_TRUE(local.Add(&record));
        }

        const QString path = env.Path(QStringLiteral("listvault%1").arg(seed));
        WriteAll(path, listing.toUtf8());
        RJBackVaultFile vault(path);
        vault.Sort(true);
        C_RJDataLVFormat remote(&vault, false);
        remote.SetWalkBack(true);
        SetMailItemFactory(&MakeListedMailItem);

        std::set<qint64> expected;
        for (quint32 i = 0; i < local.GetCount(); ++i) {
            auto item = local.Get(i);
            bool found = false;
            for (quint32 k = 0; k < remote.GetCount() && !found; ++k) {
                auto line = remote.Get(k);
                found = line && item->Compare(line.get()) == 0;
            }
            if (!found)
                expected.insert(i);
        }
        C_RJCompare compare({&local}, &remote);
        compare.Run();
        std::set<qint64> got;
        for (quint32 r = 0; r < compare.GetResults()->GetCount(); ++r) {
            auto item = compare.GetResults()->Get(r);
            ASSERT_TRUE(item);
            EXPECT_FALSE(item->IsChanged()) << "a mail item is new or unchanged";
            got.insert(static_cast<C_RJDataMail*>(item.get())->Info().messageId);
        }
        EXPECT_EQ(got, expected) << "seed " << seed;
        EXPECT_LT(expected.size(), local.GetCount()) << "seed " << seed << ": some items must be found";
        SetMailItemFactory(nullptr);
    }
}

// The file items' answers stay right with mail lines of every code in the listing.
TEST_F(MailComparePropertyTest, FilesAmongMailLines)
{
    SetTestSpecialFolders(env.Root());
    for (unsigned seed = 1; seed <= 10; ++seed) {
        const QString failure = CheckCompareAgainstLinearScan(seed, env.Root(), &MakeListedMailItem);
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
}
