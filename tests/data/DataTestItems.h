#pragma once

#include "base/PathAliases.h"
#include "data/Data.h"
#include "data/DataLVFormat.h"

#include <QStringList>

#include <functional>

// Points the three special folders at folders of the test's tree.
inline void SetTestSpecialFolders(const QString& root)
{
    SetDesktopPath(root + QStringLiteral("Desk/"));
    SetFavoritesPath(root + QStringLiteral("Fav/"));
    SetMyDocumentsPath(root + QStringLiteral("Docs/"));
}

// A stand-in mail item of a listing line: only its type and key matter here.
class TestMailItem : public I_RJData {
public:
    explicit TestMailItem(int code) : m_code(code) {}
    int GetType() override { return m_code; }
    int Compare(I_RJData* other) override
    {
        if (!other)
            return -5;
        return other->GetType() < m_code ? 1 : other->GetType() > m_code ? -1 : 0;
    }
    bool Save(const QString&) override { return false; }
    QString Describe(C_RJConfigFile*) override { return QString(); }
    bool Exists(const QString&) override { return false; }
    QString Restore(const QString&, const QString&, bool) override { return QString(); }
    qint64 GetSize() override { return 0; }
    QString GetName() override { return QString(); }
    bool IsChanged() override { return false; }
    bool IsCompressible() override { return false; }
    void SetChanged(bool) override {}

private:
    int m_code;
};

inline MailItemFactory TestMailFactory()
{
    return [](const QStringList& fields) -> std::unique_ptr<I_RJData> {
        return std::make_unique<TestMailItem>(fields[1].toInt());
    };
}

// Counts the items asked of a container.
class CountingContainer : public I_RJDataContainer {
public:
    explicit CountingContainer(I_RJDataContainer* inner) : m_inner(inner) {}
    std::unique_ptr<I_RJData> Get(quint32 index) override
    {
        ++gets;
        if (onGet)
            onGet(index);
        return m_inner->Get(index);
    }
    bool Add(const I_RJDataInfo* record) override { return m_inner->Add(record); }
    quint32 GetCount() override { return m_inner->GetCount(); }
    bool Merge(I_RJDataContainer* other) override { return m_inner->Merge(other); }

    int gets = 0;
    std::function<void(quint32)> onGet;

private:
    I_RJDataContainer* m_inner;
};
