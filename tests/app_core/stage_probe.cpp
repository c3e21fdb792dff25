// Stages new content for the target as a restore does, recorded in the
// program folder of the environment (SOLVANTA_HOME), prints "staged" and waits
// on its input: a test kills it there, between staging and putting in place.
// Its input closed, it puts the content in place.
//   stage_probe <target path> <content>          a restored file beside it
//   stage_probe --book <target path> <content>   an address book's staging folder beside it
#include "data/RestoredFile.h"
#include "data/StagedFiles.h"
#include "mail/StagingFolder.h"
#include "platform/FdIO.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void WaitForInputEnd()
{
    std::fputs("staged\n", stdout);
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

int StageFile(const QString& target, const QByteArray& content)
{
    C_RJRestoredFile file(S_RJRestoreTarget{QStringLiteral("/"), target.mid(1), true});
    if (!file.Open() || !plat::WriteAll(file.Descriptor(), content) || !file.Seal(std::nullopt, std::nullopt))
        return 3;
    WaitForInputEnd();
    return file.Put() ? 0 : 4;
}

int StageBook(const QString& target, const QByteArray& content)
{
    const QFileInfo info(target);
    C_RJStagingFolder staged(info.path() + QLatin1Char('/'));
    QFile file(staged.Folder() + info.fileName());
    if (staged.Folder().isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(content) != content.size()
        || !file.flush())
        return 3;
    file.close();
    WaitForInputEnd();
    return staged.Put({{info.fileName(), target}}) ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    const bool book = argc == 4 && std::strcmp(argv[1], "--book") == 0;
    if (argc != 3 + int(book) || argv[argc - 2][0] != '/')
        return 2;
    C_RJStagedFiles::Start(plat::ProgramFolder());
    const QString target = QFile::decodeName(argv[argc - 2]);
    const QByteArray content = argv[argc - 1];
    return book ? StageBook(target, content) : StageFile(target, content);
}
