#include "gui/trees/JournalRows.h"

int C_RJJournalRows::AddNode(int parent, const QString& text, int icon, const QString& key)
{
    const int node = int(m_nodes.size());
    m_nodes.push_back(Node{key, {}});
    if (parent >= 0)
        m_nodes[size_t(parent)].children.push_back(Child{text, icon, node});
    return node;
}

int C_RJJournalRows::Folder(int parent, QStringView name, int icon)
{
    // The lookup borrows the line's characters; only a new folder copies them.
    const int found = m_folders.value(FolderKey{parent, QString::fromRawData(name.data(), name.size())}, -1);
    if (found >= 0)
        return found;
    const QString text = name.toString();
    const int node = AddNode(parent, text, icon, QString());
    m_folders.insert(FolderKey{parent, text}, node);
    return node;
}

void C_RJJournalRows::AddEntry(int parent, const QString& text, int icon)
{
    m_nodes[size_t(parent)].children.push_back(Child{text, icon, -1});
}

void C_RJJournalRows::Clear()
{
    // Dropped rather than emptied: a large journal's rows go with it.
    m_nodes = std::vector<Node>();
    m_folders.clear();
}
