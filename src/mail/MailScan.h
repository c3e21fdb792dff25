#pragma once

#include "data/ToolScan.h"
#include "platform/FileIdentity.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

class C_RJDataMailContainer;
class C_RJDataMailInfo;

// What a listing learns of a folder's mailbox besides its messages.
struct S_RJMailboxSeen {
    plat::FileIdentity identity; // the file listed, for the save to read again
    QString path;                // where it was found by this scan
    bool unreadable = false;     // there, but it could not be looked at or opened (logged)
    bool missing = false;        // the client has no mailbox at the folder's path
};

// Base of the mail scanners: reads the client's lines of the selection file
// into two parallel lists (names: the entry as the client knows it; folders:
// the folder text of its records), with the folders a ticked line stands for
// (every folder of the client below it that no nearer line leaves out, made
// after the line too, as the tree shows them ticked), then walks the entries
// in order, each after a cancel check: the address book, the configuration or a folder, as
// the client's scanner handles them. Total and count add up over all entries.
class C_RJMailScan : public C_RJToolScan {
public:
    ~C_RJMailScan() override;

    void Scan() override;

    const QStringList& GetNames() const { return m_names; }
    const QStringList& GetFolders() const { return m_folders; }
    // The selected folders that records cannot carry ('|', a line break or
    // '\' in their text), each "code|text" with those characters as '?':
    // the backup journals each as "7|1|" + the entry.
    const QStringList& GetSkipped() const { return m_skipped; }
    QStringList GetSkippedKeys() const override;
    // The selected folders that no longer exist, each "1|code|text".
    QStringList GetGoneKeys() const override;

    // The selection's names of the special entries: the current translation
    // or the French source text (a selection saved in another language).
    static bool IsAddressBookName(const QString& name);
    static bool IsConfigurationName(const QString& name);

    // A fresh name in the temporary folder for one work list, so that two
    // runs (a backup and a size calculation, a restore and a tree
    // expansion) never share one.
    static QString WorkListPath(const QString& base);

protected:
    // How a line's text after its key splits into client root and name.
    enum class Layout {
        Path,           // the whole text is the name; folder "/" + name (Outlook)
        Root,           // root before the first '/', name after; no '/': both
        RootKeepsEmpty, // as Root, and an empty name is kept when the root is not
    };

    // className: the prefix of the log lines.
    C_RJMailScan(const QString& className, Layout layout);

    // Reads the lines starting with one of `keys` ("1|6|" ...) and the
    // folders they stand for; a file that cannot be opened logs
    // `openFailure` and leaves the lists empty.
    void ReadSelection(const QString& path, const QStringList& keys, const QString& openFailure);

    // The client's handling of entry i; by default the entry gives nothing.
    virtual void ScanAddressBook(int) {}
    virtual void ScanConfiguration(int) {}
    virtual void ScanFolder(int) {}

    void AddRecord(const C_RJDataMailInfo& record);
    // Entry i is there but could not be read: a failed entry of the selection.
    void FailEntry(int i);
    // Entry i names a folder the client no longer has (removed or renamed
    // since it was selected): logged and left out.
    void LeaveGoneEntry(int i);
    // Whether the client's folder list, which `writeList` writes into a work
    // string list named after `listBase`, holds at `path` a folder that no
    // selection line can name (a '/' in its name or in a name above it): an
    // entry that names it is there, but no lookup finds it.
    static bool ListHasUnnameable(const QString& path, const QString& listBase,
                                  const std::function<bool(const QString&)>& writeList);
    // The address book's record with the size and last change of `file`
    // (0 and the epoch when it is missing).
    static C_RJDataMailInfo AddressBookRecord(int code, const QString& file);
    // One more entry counted: count + 1, CMD_PROGRESS_MAILCOUNT.
    void CountEntry();
    // The configuration entry: its record outside counting mode, then counted.
    void AddConfiguration(int code);

    // CMD_PROGRESS_MAIL for the subjects a mailbox lister parses, outside
    // counting mode: for the 1st, 11th, 21st... subject since StartSubjects,
    // or when more than a second passed since the last report.
    void StartSubjects();
    void NoteSubject(const QString& text);

    const QString m_className;

private:
    void AddEntry(const QString& key, const QString& rest);
    static QString FolderPathOf(const QString& rest);
    void AddCoveredFolders(const QString& key);

    const Layout m_layout;
    QStringList m_names;
    QStringList m_folders;
    QStringList m_entries; // each entry as the selection has it, "code|text"
    QStringList m_skipped;
    QStringList m_gone;
    // By key, the folder paths the lines name, as the client's folder paths
    // end ('/'; empty for the client), each with whether its line ticks.
    QHash<QString, QHash<QString, bool>> m_named;
    quint32 m_subjects = 0;
    qint64 m_lastSubjectReport = 0;
};
