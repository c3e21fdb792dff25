// The Outlook contacts: the index cipher on 10 MiB against openssl's
// three-key Triple-DES on the same bytes (the same block operations, without
// the chain's XORs), and the save of 5,000 contacts of the object-model
// stand-in against tar of the same vCard files.
#include "BenchUtil.h"

#include "outlook/CodeFile3DES.h"
#include "outlook/RJOutlook.h"
#include "platform/OutlookModel.h"
#include "platform/SharedLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

constexpr int kCipherBytes = 10 * 1024 * 1024;
constexpr int kContacts = 5000;
// Key B of the password "Quintel": MD5 followed by eight zero bytes.
constexpr char kKeyB[] = "5f179c3ab227b74844eeb6488ee6f8990000000000000000";

int benchCipher(const QString& root)
{
    std::mt19937 rng(7);
    QByteArray bytes(kCipherBytes, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(rng());
    const QString plain = root + "plain";
    WriteFile(plain, bytes);
    const std::string source = QFile::encodeName(plain).toStdString();
    const std::string coded = QFile::encodeName(root + "coded").toStdString();
    bool ok = true;
    const double ours = MedianSeconds(
        [&] { ok = outlook::CodeFile3DES(true, "Quintel", "Quintel", source, coded, false) && ok; }, 5);
    if (!ok || QFileInfo(root + "coded").size() != kCipherBytes) {
        std::fprintf(stderr, "CodeFile3DES failed\n");
        return 1;
    }
    const double openssl = MedianCommandSeconds(
        "openssl", {"enc", "-des-ede3", "-nopad", "-K", kKeyB, "-in", plain, "-out", root + "coded.openssl"}, 5);
    PrintResult("outlook_index_cipher_10MiB", ours, openssl, 1.5);
    return 0;
}

int benchSave(const QString& root)
{
    const QString platformRoot = root + "SOLVANTA_PLATFORM_ROOT/";
    if (QProcess::execute("python3", {QStringLiteral(SOLVANTA_SOURCE_DIR "/tests/fixtures/mail/mailgen.py"),
                                      "outlook", "--out", platformRoot, "--contacts", QString::number(kContacts)})
        != 0)
        return 1;
    QFile manifestFile(platformRoot + "outlook.json");
    manifestFile.open(QIODevice::ReadOnly);
    const QJsonObject manifest = QJsonDocument::fromJson(manifestFile.readAll()).object();
    const QString cards = manifest["store"].toString()
                          + QStringLiteral("f%1").arg(manifest["contacts"].toArray().at(0)["folder"].toInt());

    QFile::link(QStringLiteral(SOLVANTA_BIN_DIR "/liboutlookmodel.so"), root + "SOLVANTA_HOME/liboutlookmodel.so");
    plat::SharedLibrary library;
    if (!library.Load(QStringLiteral(SOLVANTA_BIN_DIR "/libRJOutlook.so")))
        return 1;
    const auto save = reinterpret_cast<SaveOutlookContactsFn>(library.Symbol(kSaveOutlookContactsSymbol));
    const QByteArray tarFile = QFile::encodeName(root + "contacts.tar");
    const QByteArray tempRoot = QFile::encodeName(root + "temp/");
    const QByteArray dataRoot = QFile::encodeName(root + "data/");
    // Five runs each: the first save also loads the object model and reads
    // its store, and one run in five may meet the machine busy.
    constexpr int kRuns = 5;
    int32_t saved = 0;
    const double ours = MedianSeconds(
        [&] {
            saved = save(tarFile.constData(), tempRoot.constData(), dataRoot.constData());
            plat::OutlookCoUninitialize();
        },
        kRuns);
    if (saved != kContacts) {
        std::fprintf(stderr, "saved %d of %d contacts\n", saved, kContacts);
        return 1;
    }
    const double tar = MedianCommandSeconds(
        "sh", {"-c", "cd \"$0\" && tar -cf \"$1\" *.vcf", cards, root + "cards.tar"}, kRuns);
    PrintResult("outlook_contacts_save_5000", ours, tar, 3.0);
    return 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    UseFreshFolders(root);
    return benchCipher(root) || benchSave(root);
}
