/*
 * Gives each Outlook test a seeded store, the loaded library and the means to drive and check
 * both. SetUp has to succeed before a wrapper is used, since the function pointers are null until
 * then. Tests call the wrappers, plant faults through a file in the store's folder, and compare
 * what comes out with the manifest, which records what was seeded.
 */
#pragma once

#include "OutlookStoreSeed.h"
#include "outlook/RJOutlook.h"
#include "platform/SharedLibrary.h"

#include <QDir>
#include <QJsonArray>

// The store of SeedOutlookStore, and the built library in the program folder,
// bound by absolute path and by the exports' names. The exports' wrappers take
// Qt texts and pass UTF-8.
class OutlookTest : public TempEnvTest {
protected:
    void SetUp() override
    {
        manifest = SeedOutlookStore(env);
        LinkIntoProgramFolder(env, "libRJOutlook.so");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test calls through a
        // null pointer.
        ASSERT_TRUE(library.Load(env.Home() + "libRJOutlook.so"));
        folderList = Bind<GetOutlookFolderListFn>(kGetOutlookFolderListSymbol);
        messageList = Bind<GetOutlookMessageListFn>(kGetOutlookMessageListSymbol);
        saveMessage = Bind<SaveOutlookMessageFn>(kSaveOutlookMessageSymbol);
        restoreMessage = Bind<RestoreOutlookMessageFn>(kRestoreOutlookMessageSymbol);
        ASSERT_TRUE(folderList && messageList && saveMessage && restoreMessage);
    }

    // Fn must be the pointer type declared for that export: the cast checks nothing, and a wrong
    // signature would show only in the call.
    template <typename Fn>
    Fn Bind(const char* name) const
    {
        return reinterpret_cast<Fn>(library.Symbol(name));
    }

    // The temporary bytes live until the end of the full expression, so the pointer is good during
    // the call but not after it.
    int32_t FolderList(const QString& file) { return folderList(file.toUtf8().constData()); }
    int32_t MessageList(const QString& folder, const QString& file)
    {
        return messageList(folder.toUtf8().constData(), file.toUtf8().constData());
    }
    int32_t Save(const QString& folder, int32_t index, const QString& file)
    {
        return saveMessage(folder.toUtf8().constData(), index, file.toUtf8().constData());
    }
    int32_t Restore(const QString& file, const QString& folder)
    {
        return restoreMessage(file.toUtf8().constData(), folder.toUtf8().constData());
    }

    QString Store() const { return env.PlatformRoot() + "outlook/"; }
    void SetFaults(const QStringList& faults)
    {
        // Writes one fault a line over the earlier ones; an empty list clears them.
        WriteAll(Store() + "faults.txt", faults.join('\n').toUtf8() + '\n');
    }
    // Every file of the store with its bytes, to show what a call changed.
    QMap<QString, QByteArray> Snapshot() const
    {
        // The keys read "folder/file". faults.txt is not taken in, so planting a fault does not
        // count as a change.
        QMap<QString, QByteArray> files;
        for (const QString& dir : QDir(Store()).entryList({"f*"}, QDir::Dirs))
            for (const QString& file : QDir(Store() + dir).entryList(QDir::Files))
                files[dir + '/' + file] = ReadAll(Store() + dir + '/' + file);
        files["stores.txt"] = ReadAll(Store() + "stores.txt");
        return files;
    }
    // A list file's lines; each must end with CR LF.
    static QStringList Lines(const QString& path)
    {
        const QByteArray bytes = ReadAll(path);
        EXPECT_TRUE(bytes.isEmpty() || bytes.endsWith("\r\n")) << path.toStdString();
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        // Splitting "a\r\nb\r\n" gives "a", "b" and an empty text, which is dropped here. An empty
        // file gives just that empty text, and so no lines.
        lines.removeLast();
        return lines;
    }
    // The manifest's entries whose `key` is `value`.
    QList<QJsonObject> Entries(const char* list, const char* key, const QJsonValue& value) const
    {
        QList<QJsonObject> found;
        // The comparison includes the JSON type, so the number 2 does not match the text "2".
        // Matches keep the manifest's order.
        for (const QJsonValue& entry : manifest[list].toArray())
            if (entry[key] == value)
                found << entry.toObject();
        return found;
    }
    // An unknown path gives an empty object, whose "id" then reads as 0.
    QJsonObject Folder(const QString& path) const { return Entries("folders", "path", path).value(0); }

    QJsonObject manifest;
    plat::SharedLibrary library;
    GetOutlookFolderListFn folderList = nullptr;
    GetOutlookMessageListFn messageList = nullptr;
    SaveOutlookMessageFn saveMessage = nullptr;
    RestoreOutlookMessageFn restoreMessage = nullptr;
};
