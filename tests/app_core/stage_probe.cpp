// Stages a file over the target as a restore does, recorded in the program
// folder of the environment (SOLVANTA_HOME), prints "staged" and waits on its
// input: a test kills it there, between staging and rename. Its input closed,
// it puts the file in place.
//   stage_probe <target path> <content>
#include "data/RestoredFile.h"
#include "data/StagedFiles.h"
#include "platform/FdIO.h"
#include "platform/ProgramFolder.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 || argv[1][0] != '/')
        return 2;
    C_RJStagedFiles::Start(plat::ProgramFolder());
    C_RJRestoredFile file(S_RJRestoreTarget{QStringLiteral("/"), QFile::decodeName(argv[1] + 1), true});
    if (!file.Open() || !plat::WriteAll(file.Descriptor(), argv[2], std::strlen(argv[2]))
        || !file.Seal(std::nullopt, std::nullopt))
        return 3;
    std::fputs("staged\n", stdout);
    std::fflush(stdout);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return file.Put() ? 0 : 4;
}
