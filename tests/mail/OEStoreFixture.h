#pragma once

#include "app/CentreFixture.h"
#include "data/StringFile.h"
#include "mail/OEStoreSeed.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

// The store of SeedOEStore, with the application centre started for the
// temporary folder.
class OEStoreTest : public CentreTest {
protected:
    void SetUp() override
    {
        CentreTest::SetUp();
        StartCentre();
        ASSERT_TRUE(QDir().mkpath(StringFile::TempFolder()));
        manifest = SeedOEStore(env);
    }

    void Install(const QString& name) { LinkIntoProgramFolder(env, name); }
    void Uninstall(const QString& name) { QFile::remove(env.Home() + name); }
    void SetFaults(const QStringList& faults) { WriteAll(Store() + "faults.txt", faults.join('\n').toUtf8() + '\n'); }

    QString Store() const { return env.PlatformRoot() + "oestore/"; }
    QString Wab() const { return manifest["wab"].toString(); }
    QString MessageFile(int folder, int id) const { return Store() + QStringLiteral("f%1/%2.eml").arg(folder).arg(id); }
    // The store's files, to show that a failed call changed nothing.
    QByteArray Snapshot() const
    {
        QByteArray all = ReadAll(Store() + "folders.txt");
        for (const QString& dir : QDir(Store()).entryList({"f*"}, QDir::Dirs))
            all += dir.toUtf8() + ':' + QDir(Store() + dir).entryList(QDir::Files).join(',').toUtf8()
                   + ReadAll(Store() + dir + "/index.txt");
        return all;
    }
    // The lines of a kept string list (deleted afterwards).
    static QStringList ListLines(const QString& path)
    {
        StringFile list(path, false, true);
        QStringList lines;
        for (quint32 i = 0; i < list.GetCount(); ++i)
            lines << list.Get(i);
        return lines;
    }
    // The manifest's entry of a message.
    QJsonObject Message(int folder, int id) const
    {
        for (const QJsonValue& m : manifest["messages"].toArray()) {
            if (m["folder"].toInt() == folder && m["id"].toInt() == id)
                return m.toObject();
        }
        return {};
    }

    QJsonObject manifest;
};
