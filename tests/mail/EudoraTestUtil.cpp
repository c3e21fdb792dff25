/*
 * Sets up the folders, registry values and library an Eudora test needs, and reads results back
 * through Python. SetUp fixes `base` and `attach`, which the other steps build on; Generate then
 * fills `base` and keeps the manifest that Message searches, so Message finds nothing before
 * Generate has run. ReadMime uses none of this state and can check a file from anywhere.
 */
#include "EudoraTestUtil.h"

#include "support/PlatformSeeds.h"
#include "support/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

const QString kHive = QStringLiteral("HKEY_CURRENT_USER");

}  // namespace

void EudoraTest::SetUp()
{
    CentreTest::SetUp();
    StartCentre();
    base = env.Path(QStringLiteral("Eudora/"));
    attach = base + QStringLiteral("Attach/");
    QDir().mkpath(attach);
    // The folder goes in without its final slash, the ini path with it: for a base of "/t/Eudora/"
    // the value is "/opt/eudora/Eudora.exe /t/Eudora /t/Eudora/eudora.ini".
    SeedCommandLine(QStringLiteral("/opt/eudora/Eudora.exe ") + base.chopped(1) + QStringLiteral(" ") + base +
                    QStringLiteral("eudora.ini"));
    SeedAttachPath(attach);
    // QFile::copy does not overwrite, so this also fails when the target exists already.
    ASSERT_TRUE(QFile::copy(QStringLiteral(SV_RJTAR_FILE), env.Home() + QStringLiteral("libRJTar.so")));
}

void EudoraTest::SeedCommandLine(const QString& value)
{
    SeedRegistryValue(kHive, QStringLiteral("Software\\Qualcomm\\Eudora\\CommandLine"), QStringLiteral("Current"),
                      QStringLiteral("REG_SZ"), value.toUtf8());
}

void EudoraTest::SeedAttachPath(const QString& value)
{
    SeedRegistryValue(kHive, QStringLiteral("Software\\Qualcomm\\Eudora\\LaunchManager"), QStringLiteral("Path#1"),
                      QStringLiteral("REG_SZ"), value.toUtf8());
}

QString EudoraTest::Put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    WriteAll(path, bytes);
    return path;
}

QByteArray EudoraTest::SeededBytes(int size, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    // Every byte is written here, which is why the array may start uninitialized; bounded(256)
    // gives 0 to 255.
    for (char& byte : bytes)
        byte = static_cast<char>(random.bounded(256));
    return bytes;
}

QJsonObject EudoraTest::Generate()
{
    const ProgramResult gen = RunProgram(
        PythonProgram(), {qEnvironmentVariable("SOLVANTA_SOURCE_DIR") + QStringLiteral("/tests/fixtures/mail/mailgen.py"),
                          QStringLiteral("eudora"), QStringLiteral("--out"), base});
    // An ASSERT cannot be used in a function that returns a value. After a failed run the manifest
    // may be empty, and Message then reports each name as missing.
    EXPECT_EQ(0, gen.exitCode) << gen.err.constData();
    manifest = QJsonDocument::fromJson(ReadAll(base + QStringLiteral("manifest.json"))).object();
    return manifest;
}

QJsonObject EudoraTest::Message(const QString& name) const
{
    for (const QJsonValue& message : manifest[QStringLiteral("messages")].toArray())
        if (message[QStringLiteral("name")].toString() == name)
            return message.toObject();
    ADD_FAILURE() << "no message " << name.toStdString();
    return {};
}

QJsonObject ReadMime(const QString& path)
{
    // walk() yields the message itself before its parts, so a multipart mail with one text and one
    // file gives three entries, the first for the top level.
    const ProgramResult result = RunPython(QStringLiteral(R"(
import email, hashlib, json, sys
from email import policy
m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.compat32)
parts = []
for p in m.walk():
    d = {'type': p.get_content_type(), 'file': p.get_filename() or '', 'cid': p['Content-Id'] or ''}
    if p.get_filename():
        d['md5'] = hashlib.md5(p.get_payload(decode=True)).hexdigest()
    parts.append(d)
print(json.dumps({'multipart': m.is_multipart(), 'boundary': m.get_boundary() or '',
                  'defects': sum(len(p.defects) for p in m.walk()),
                  'contentTypes': len(m.get_all('Content-Type') or []), 'parts': parts}))
)"),
                                           {path});
    EXPECT_EQ(0, result.exitCode) << result.err.constData();
    return QJsonDocument::fromJson(result.out).object();
}
