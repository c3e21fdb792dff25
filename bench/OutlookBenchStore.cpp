#include "OutlookBenchStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

std::optional<S_OutlookBenchStore> SeedOutlookBenchStore(const QString& root, int messages)
{
    const QString platformRoot = root + "SOLVANTA_PLATFORM_ROOT/";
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
