#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <vector>

// The rows a journal's detail tree holds below its group rows, read whole but
// kept outside the tree: a row's children are made only when it is first
// expanded, so a journal of many folders costs the rows that are opened.
class C_RJJournalRows {
public:
    // A child in the order the journal first names it; `node` is that of a
    // row holding others, -1 for an entry.
    struct Child {
        QString text;
        int icon;
        int node;
    };

    // A row holding others, registered in the tree under `key`; it is the
    // parent's child unless the parent is -1.
    int AddNode(int parent, const QString& text, int icon, const QString& key);
    // The folder below the parent with exactly this name, added when new.
    int Folder(int parent, QStringView name, int icon);
    void AddEntry(int parent, const QString& text, int icon);

    const std::vector<Child>& Children(int node) const { return m_nodes[size_t(node)].children; }
    const QString& Key(int node) const { return m_nodes[size_t(node)].key; }
    void Clear();

private:
    struct Node {
        QString key;
        std::vector<Child> children;
    };
    struct FolderKey {
        int parent;
        QString name;
        friend bool operator==(const FolderKey& a, const FolderKey& b)
        {
            return a.parent == b.parent && a.name == b.name;
        }
        friend size_t qHash(const FolderKey& key, size_t seed) { return qHashMulti(seed, key.parent, key.name); }
    };

    std::vector<Node> m_nodes;
    // One hash for every folder of the journal rather than one per parent.
    QHash<FolderKey, int> m_folders;
};
