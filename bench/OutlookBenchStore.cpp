/*
 * Prepares the generated mail store for the Outlook benchmarks and runs the plain export loop over
 * it. UseFreshFolders() must have run on the same root first, because the store and the library
 * link go into the folders it creates. SaveWithExport() then takes the folder path from the seeded
 * store and an output folder from FreshSaveFolder().
 */
#include "OutlookBenchStore.h"

#include "platform/OutlookModel.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

std::optional<S_OutlookBenchStore> SeedOutlookBenchStore(const QString& root, int messages)
{
    const QString platformRoot = root + "SOLVANTA_PLATFORM_ROOT/";
    // execute() returns a negative value if python3 cannot start or crashes, so this test covers
    // that as well as a failing script.
    if (QProcess::execute("python3",
                          {QStringLiteral(SOLVANTA_SOURCE_DIR "/tests/fixtures/mail/mailgen.py"), "outlook",
                           "--out", platformRoot, "--folders", "200", "--messages", QString::number(messages)})
        != 0)
        return std::nullopt;
    QFile manifestFile(platformRoot + "outlook.json");
    if (!manifestFile.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject big = QJsonDocument::fromJson(manifestFile.readAll()).object()["big"].toObject();
    QFile::link(QStringLiteral(SOLVANTA_BIN_DIR "/liboutlookmodel.so"), root + "SOLVANTA_HOME/liboutlookmodel.so");
    return S_OutlookBenchStore{big["path"].toString().toUtf8(), big["dir"].toString()};
}

QString FreshSaveFolder(const QString& root)
{
    // The counter lasts for the whole process, so successive calls give saved1/, saved2/ and so
    // on.
    static int run = 0;
    const QString out = root + QStringLiteral("saved%1/").arg(++run);
    QDir().mkpath(out);
    return out;
}

int SaveWithExport(SaveOutlookMessageFn save, const QByteArray& folder, int messages, const QString& out)
{
    int saved = 0;
    for (int position = 1; position <= messages; ++position) {
        // The results are summed, so the total is a count of messages as long as save returns 1
        // for a saved one and 0 otherwise. The encoded name is a temporary that lives until the
        // call has returned.
        saved += save(folder.constData(), position,
                      QFile::encodeName(out + QString::number(position) + ".eml").constData());
        plat::OutlookCoUninitialize();
    }
    return saved;
}
