/*
 * Restores one entry of the saved listing, chosen by its index, into the temporary folder and
 * opens it through the platform's shell. The listing line supplies what restore_file needs:
 * reference, check value, version and whether the content is compressed. The GUI gets either
 * CMD_PREVIEW_DONE or a failure status.
 */
#include "core/ActionPreview.h"

#include "app/TmpFolder.h"
#include "base/Command.h"
#include "base/IAppCenter.h"
#include "base/Log.h"
#include "base/Utils.h"
#include "data/DataLVFormat.h"
#include "data/StringFile.h"
#include "platform/AtomicFile.h"
#include "platform/Shell.h"

#include <QFile>

namespace {

constexpr quint32 kPreviewFailed = 29;

} // namespace

void C_RJActionPreview::Cancel(qint32 code)
{
    C_RJAction::Cancel(code);
    // The restore runs inside Action, so the cancel has to be handed on to it as well.
    m_restore.Cancel(code);
}

int C_RJActionPreview::Action()
{
    const I_RJCommand* start = GetStartCommand();
    quint32 index = 0;
    if (!start || start->GetCount() != 1 || !start->GetUInt32(0, index))
        return 0;
    I_RJAppCenter& center = *GetAppCenter();
    CleanTmpFolder(center.GetTmpPath());
    plat::MakePrivateFolder(center.GetBackupPath());

    StringFile listing(center.GetUserDataPath() + QStringLiteral("listvault"), false, false);
    C_RJDataLVFormat entries(&listing, false);
    const std::unique_ptr<I_RJData> item = entries.Get(index);
    // An index that yields no entry ends as done, without a failure status.
    if (!item) {
        SendAnswer(CMD_PREVIEW_DONE);
        return 0;
    }
    m_restore.SetCompressed(item->IsCompressible());
    const QString path = m_restore.restore_file(entries.GetReference(), entries.GetStoredCheck(), item.get(),
                                                center.GetTmpPath(), true, entries.GetVersion(), true);
    // An empty path is how restore_file reports failure here; a path with no file behind it opens
    // nothing and still ends as done.
    if (path.isEmpty()) {
        SendAnswerUInt32(CMD_STATUS, kPreviewFailed);
        return 0;
    }
    if (FileExists(path)) {
        // Read and write for the user only: never executable, whatever was stored.
        if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner)) {
            LogText(1, QStringLiteral("-Error-C_RJActionPreview::Action() > ") + path);
            SendAnswerUInt32(CMD_STATUS, kPreviewFailed);
            return 0;
        }
        plat::GetShell().OpenFile(path);
    }
    SendAnswer(CMD_PREVIEW_DONE);
    return 0;
}
