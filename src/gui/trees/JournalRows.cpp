/*
 * Stores a journal's rows as indexes into shared arrays, with their texts packed into blocks.
 * Nodes are created from the top down, since a child is appended to a parent that must already
 * exist, and ForEachChild then follows the sibling links. Clear invalidates the node numbers and
 * text views handed out.
 */
#include "gui/trees/JournalRows.h"

#include <algorithm>

namespace {

constexpr qsizetype kTextBlock = 32768;

} // namespace

int C_RJJournalRows::AddNode(int parent, QStringView text, int icon, const QString& key)
{
    const int node = int(m_nodes.size());
    m_nodes.push_back(Node{});
    if (!key.isEmpty())
        m_keys.insert(node, key);
    // A node without a parent is nobody's child, so its text and icon are not stored.
    if (parent >= 0)
        Append(parent, Keep(text), icon, node);
    return node;
}

int C_RJJournalRows::FolderPath(int parent, const QString& line, const QStringView* names, qsizetype count,
                                int firstIcon, int icon)
{
    RecentPath& recent = m_recent[parent];
    qsizetype same = 0;
    while (same < count && same < recent.names.size() && names[same] == recent.names[same])
        ++same;
    // Resumes below the shared part: after a/b/c, the path a/b/d matches two names, starts from
    // the node of b and looks up d alone. An empty path returns the parent.
    int node = same > 0 ? recent.nodes[same - 1] : parent;
    recent.nodes.resize(count);
    for (qsizetype i = same; i < count; ++i) {
        node = Folder(node, names[i], i == 0 ? firstIcon : icon);
        recent.nodes[i] = node;
    }
    recent.names.resize(count);
    std::copy(names, names + count, recent.names.begin());
    recent.line = line;
    return node;
}

int C_RJJournalRows::Folder(int parent, QStringView name, int icon)
{
    const int found = m_folders.value(FolderKey{parent, name}, -1);
    if (found >= 0)
        return found;
    // The hash key must use the kept copy, because the caller's view may not outlive its line.
    const QStringView kept = Keep(name);
    const int node = int(m_nodes.size());
    m_nodes.push_back(Node{});
    Append(parent, kept, icon, node);
    m_folders.insert(FolderKey{parent, kept}, node);
    return node;
}

void C_RJJournalRows::AddEntry(int parent, QStringView text, int icon)
{
    Append(parent, Keep(text), icon, -1);
}

void C_RJJournalRows::Append(int parent, QStringView text, int icon, int node)
{
    const int child = int(m_children.size());
    m_children.push_back(Child{text, icon, node});
    m_next.push_back(-1);
    Node& owner = m_nodes[size_t(parent)];
    if (owner.last >= 0)
        m_next[size_t(owner.last)] = child;
    else
        owner.first = child;
    owner.last = child;
}

QStringView C_RJJournalRows::Keep(QStringView text)
{
    // Starts a new block when the text does not fit; a text longer than the usual size gets a
    // block of its own length.
    if (m_texts.empty() || m_texts.back().size() + text.size() > m_texts.back().capacity()) {
        m_texts.emplace_back();
        m_texts.back().reserve(std::max(kTextBlock, text.size()));
    }
    QString& block = m_texts.back();
    const qsizetype start = block.size();
    // Within the reserved size: the block's characters do not move.
    block.append(text);
    return QStringView(block).mid(start, text.size());
}

void C_RJJournalRows::Clear()
{
    // Dropped rather than emptied: a large journal's rows go with it.
    m_nodes = std::vector<Node>();
    m_children = std::deque<Child>();
    m_next = std::vector<int>();
    m_texts = std::vector<QString>();
    m_keys.clear();
    m_folders.clear();
    m_recent.clear();
}
