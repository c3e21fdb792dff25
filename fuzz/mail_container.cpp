// Arbitrary lines as container lines, as listing lines and as an Outlook
// message list read by the Outlook scanner.
#include "mail/DataMailContainer.h"
#include "mail/ListedMail.h"
#include "mail/MailScanners.h"
#include "mail/OutlookAccess.h"

#include "base/ConfigFile.h"
#include "base/Utils.h"
#include "data/StringFile.h"

#include "FuzzFiles.h"

#include <QDir>
#include <QFile>

#include <cstdint>

namespace {

// Outlook whose only folder lists the fuzzer's bytes.
class FuzzOutlook : public I_RJOutlookAccess {
public:
    QByteArray list;
    bool GetFolderList(const QString&) override { return false; }
    // Stands in for Outlook's own listing: the current input becomes the list file byte for byte,
    // and a short write counts as failure.
    bool GetMessageList(const QString&, const QString& listFile) override
    {
        QFile f(listFile);
        return f.open(QIODevice::WriteOnly) && f.write(list) == list.size();
    }
    bool SaveMessage(const QString&, qint64, const QString&) override { return false; }
    bool RestoreMessage(const QString&, const QString&) override { return false; }
    int SaveContacts(const QString&) override { return -1; }
    bool RestoreContacts(const QString&) override { return false; }
    E_Contacts CompareContacts() override { return E_Contacts::Unchanged; }
};

// Registered once by address and kept for the whole run; only its list changes from one input to
// the next.
FuzzOutlook outlook;
QString folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = QString::fromStdString(FuzzFolder()) + QLatin1Char('/');
    // The scanner's work lists and the string lists go to the fuzz folder.
    StringFile::SetTempFolderSource([] { return folder; });
    SetOutlookAccess(&outlook);
    // The literal is cut after the two control bytes because an octal escape takes up to three
    // digits: followed directly by the 1, the second would read as \11, a tab.
    const QByteArray selection = QByteArray("RJ\1\1") + "1|7|Inbox\n";
    WriteFuzzFile(FuzzFolder() + "/dossiers.txt", reinterpret_cast<const uint8_t*>(selection.constData()),
                  size_t(selection.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), qsizetype(size));

    auto lines = std::make_unique<StringFile>(true);
    // Splitting gives at least one line, so empty input still adds one empty line, and "a\n" gives
    // "a" and an empty one.
    for (const QByteArray& line : data.split('\n')) {
        const QString text = QString::fromUtf8(line);
        lines->Add(text);
        if (auto listed = MakeListedMailItem(SplitEscaped(text, QLatin1Char('|')))) {
            C_RJConfigFile store;
            listed->Describe(&store);
            listed->GetSize();
        }
    }
    // The container takes over the list, so it must be filled before this and lines is null
    // afterwards.
    C_RJDataMailContainer container(std::move(lines));
    for (quint32 i = 0; i < container.GetCount(); ++i) {
        if (auto item = container.Get(i)) {
            C_RJConfigFile store;
            item->Describe(&store);
            // The result is ignored: the call is there to run the comparison on whatever the line
            // gave.
            item->Compare(item.get());
        }
    }

    // Set before the scan, which can get these bytes only through GetMessageList.
    outlook.list = data;
    C_RJOutlookScan scan;
    scan.Init(folder + QStringLiteral("dossiers.txt"));
    scan.Scan();
    return 0;
}
