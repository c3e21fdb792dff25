#pragma once

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <deque>
#include <vector>

// The rows a journal's detail tree holds below its group rows, read whole but
// kept outside the tree: a row's children are made only when it is first
// expanded, so a journal of many folders costs the rows that are opened.
class C_RJJournalRows {
public:
    // A child in the order the journal first names it; `node` is that of a
    // row holding others, -1 for an entry. Its text is valid until Clear.
    struct Child {
        QStringView text;
        int icon;
        int node;
    };

    // A row holding others, registered in the tree under `key`; it is the
    // parent's child unless the parent is -1.
    int AddNode(int parent, QStringView text, int icon, const QString& key);
    // The last of the folders named in turn below the parent, each found by
    // its exact name or added; the first gets `firstIcon`, the others `icon`.
    // The names are views into `line`, which is kept while they are remembered.
    int FolderPath(int parent, const QString& line, const QStringView* names, qsizetype count, int firstIcon,
                   int icon);
    void AddEntry(int parent, QStringView text, int icon);

    // Calls `visit` with each child of the node in order.
    template <typename Visit>
    void ForEachChild(int node, Visit visit) const
    {
        for (int i = m_nodes[size_t(node)].first; i >= 0; i = m_next[size_t(i)])
            visit(m_children[size_t(i)]);
    }
    // "" for a folder.
    QString Key(int node) const { return m_keys.value(node); }
    void Clear();

private:
    struct Node {
        int first = -1;
        int last = -1;
    };
    struct FolderKey {
        int parent;
        QStringView name;
        friend bool operator==(const FolderKey& a, const FolderKey& b)
        {
            return a.parent == b.parent && a.name == b.name;
        }
        friend size_t qHash(const FolderKey& key, size_t seed) { return qHashMulti(seed, key.parent, key.name); }
    };
    // The folders of a path below a parent, checked first for the next path
    // there: a journal names the files of a folder one after the other.
    struct RecentPath {
        QString line;
        QVarLengthArray<QStringView, 16> names;
        QVarLengthArray<int, 16> nodes;
    };

    int Folder(int parent, QStringView name, int icon);
    void Append(int parent, QStringView text, int icon, int node);
    // A copy of the text that stays where it is until Clear.
    QStringView Keep(QStringView text);

    std::vector<Node> m_nodes;
    // Every node's children in one list, each linked to its next sibling
    // (most folders hold one or two rows, too few for a list of their own);
    // the links apart, as they are written out of order. A deque: its rows
    // never move as it grows.
    std::deque<Child> m_children;
    std::vector<int> m_next;
    // The children's texts, one after the other in blocks that never grow
    // past their first size, so that the views into them stay valid: far
    // fewer allocations than a string per row.
    std::vector<QString> m_texts;
    QHash<int, QString> m_keys;
    QHash<FolderKey, int> m_folders;
    QHash<int, RecentPath> m_recent;
};
