#pragma once

#include "BehaviorFixture.h"

#include "gui/BackLook.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/kit/Button.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanHomeInfo.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "gui/pages/WebView.h"

#include <QList>
#include <QString>
#include <QVariant>

// One typed field of a command a test builds.
struct Field {
    enum Type { Bool, UInt16, UInt32, UInt64, String } type;
    QVariant value;
};
inline Field B(bool v)
{
    return {Field::Bool, v};
}
inline Field U16(quint16 v)
{
    return {Field::UInt16, v};
}
inline Field U32(quint32 v)
{
    return {Field::UInt32, v};
}
inline Field U64(quint64 v)
{
    return {Field::UInt64, v};
}
inline Field S(const QString& v)
{
    return {Field::String, v};
}
C_RJCommand MakeCommand(quint32 id, const QList<Field>& fields);

// The behaviour against a recording core side with the home page built: a
// selection written (so the idle icon stays idle), the news page and the
// program's offline page in place unless a test removes them before SetUp.
class ReactionsTest : public BehaviorTest {
protected:
    void SetUp() override;
    // Written before the GUI starts: the data and program folders of the test.
    virtual void PrepareFolders();

    void Send(quint32 id, const QList<Field>& fields) { CoreSends(MakeCommand(id, fields)); }

    // The box of that run as the look's message box draws it, over the
    // window, saved as a screenshot.
    void SaveBoxOverWindow(const QString& name, const FakeMessageBox::Run& run);

    QString UserData() const; // the per-user data folder, as the program finds it
    QString NewsPage() const { return UserData() + "news/index.html"; }
    QString OfflinePage() const { return env.Home() + "infos/offline.htm"; }

    C_Panel_Content_PanHome_QUELTA* home = nullptr;
    C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* manual = nullptr;
    C_RJWebView* view = nullptr;
    C_RJStateManager* states = nullptr;
    C_RJSystray* tray = nullptr;
    C_RJBackLook* look = nullptr;
};
