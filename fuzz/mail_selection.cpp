// Selection file bytes through the four mail scanners' readers.
#include "mail/MailScanners.h"

#include "FuzzFiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The scanners' Init takes a path, not bytes, so each input must be in this file before the
    // first Init.
    const std::string path = FuzzFolder() + "/dossiers.txt";
    WriteFuzzFile(path, bytes, size);
    const QString selection = QString::fromStdString(path);
    // C_RJOEScan runs twice, once per flag value; new objects for each input keep members from
    // carrying over.
    C_RJOEScan oe, windowsMail;
    C_RJOutlookScan outlook;
    C_RJThunderbirdScan thunderbird;
    C_RJEudoraScan eudora;
    oe.Init(selection, false);
    windowsMail.Init(selection, true);
    outlook.Init(selection);
    thunderbird.Init(selection);
    eudora.Init(selection);
    return 0;
}
