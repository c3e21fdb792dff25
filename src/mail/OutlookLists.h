#pragma once

#include <QString>

class C_RJDataMailInfo;

// The message lists of the Outlook folders that restores look into, kept in
// the temporary folder as "oml" + the hex SHA-1 of the folder's text, so that
// every folder has a list of its own. A list is written when missing and
// written anew once its folder was last listed more than 300 seconds ago;
// each folder keeps its own listing time for the life of the process. A
// message restored meanwhile is added to its folder's list, so that restoring
// the same messages again soon after does not duplicate them.
class C_RJOutlookFolderLists {
public:
    // The path of the folder's current list; "" when the folder could not be
    // listed (logged by the library's wrapper).
    static QString Current(const QString& folder);
    // A message just restored into the folder joins the folder's list while
    // that list is current, so that a restore soon after finds it there.
    static void AddRestored(const QString& folder, const C_RJDataMailInfo& record);
};
