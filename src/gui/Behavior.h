#pragma once

#include "base/ConfigFile.h"
#include "base/DisplayLabels.h"
#include "gui/CommandReactions.h"
#include "gui/HeldCommands.h"
#include "gui/kit/IBoxLock.h"
#include "gui/kit/IMessageBox.h"
#include "gui/PageController.h"
#include "link/Connect.h"

#include <QDateTime>
#include <QMutex>
#include <QObject>

#include <array>
#include <functional>
#include <optional>

class C_Panel_Header_QUELTA;
class C_RJBackGUI;
class I_RJCommand;
class QLabel;
class QShortcut;
class QTimer;

// The tooltip of the help label and of the logo: program, version and the
// core's last access to the service.
QString LastSeenToolTip(const C_RJConfigFile& coreStore);
// The eight display words of the size and drive formatters, translated.
C_RJDisplayLabels TranslatedDisplayLabels();

// The save page's calculation mark after one more tick: a dot more, from one
// up to six dots, then one again.
QString NextCalculationMark(const QString& mark);

// The GUI's controller and its end of the command link. Frames from the core,
// on any thread, become command events handled on the GUI thread; while one
// of the behaviour's boxes is open, all but the progress and state commands
// wait and are handled in order once it closes. Every command to the core
// leaves through Send. It owns the page controllers, the ping and tick timers
// and the two maintenance shortcuts, and runs the GUI's three standard boxes.
class C_RJBehavior : public QObject, public I_RJConnectReceive, public I_RJBoxLock {
public:
    static constexpr int PING_INTERVAL_MS = 10000;
    static constexpr int TICK_INTERVAL_MS = 500;
    static constexpr int RECONNECT_DELAY_MS = 2000;

    explicit C_RJBehavior(C_RJBackGUI* gui);
    ~C_RJBehavior() override;

    // Creates and connects the page controllers, the shortcuts and the
    // timers; true when both shortcuts are connected.
    bool Init();
    // Shuts and deletes the controllers, stops the timers and drops the
    // commands still held. Always true.
    bool Shut();

    // The command stays with the caller. False for a null command or when the
    // link does not take it.
    bool Send(I_RJCommand* command);
    bool SendId(int id);
    bool SendIdString(int id, const QString& text);
    // CMD_TRANSLATE: the GUI's eight display labels.
    void SendTrad();

    // Any thread: parses and posts, nothing more.
    void ConnectionReceive(const quint8* buffer, quint32 size) override;
    // Any thread: the work runs later on the GUI thread, in order with the
    // frames received before it.
    void ConnectionEvent(E_RJConnectState state) override;
    bool event(QEvent* event) override;
    // The reaction to one command from the core, on the GUI thread.
    void ProcessCommand(I_RJCommand* command);

    // The bracket of every modal box that must hold the core's commands back,
    // on the GUI thread. Lock is false while a box is open: the caller then
    // refuses its request instead of opening a second box. Unlock lets the
    // held commands through, in order, once the event loop runs again.
    bool Lock() override;
    void Unlock() override;
    bool IsBoxOpen() const { return m_boxOpen; }

    // The standard boxes on the look's message box. Each is refused (a
    // level-2 line; PopupOk shows nothing, the others answer false) while
    // another box is open, and without a message box (a level-1 line).
    // PopupOk: one button, closes by itself after 30 seconds.
    void PopupOk(const QString& text);
    // Two buttons, no countdown: true for the first.
    bool PopupYesNo(const QString& text);
    // Two buttons, closes by itself after 30 seconds: true for the first
    // button and when the time runs out.
    bool PopupYesNoAuto(const QString& text);
    // A question without countdown with buttons of the given widths and the
    // picture (I_RJMessageBox::E_Picture); the index of the button, or
    // nullopt when refused as above.
    struct S_BoxButton {
        const char* caption; // translated when shown
        int width;
    };
    std::optional<int> AskQuestion(const char* operation, std::initializer_list<S_BoxButton> buttons,
                                   const QString& text, int picture = I_RJMessageBox::QUESTION);
    // A question about a run of the core, which may end while it is asked:
    // a command of the core that `ended` recognises closes the box as
    // I_RJMessageBox::CLOSED once it reaches the GUI, and the box does not
    // open when one already waits; that command is handled once the box has
    // closed, as held commands are.
    using RunEnd = std::function<bool(const I_RJCommand& command)>;
    std::optional<int> AskDuringRun(const char* operation, std::initializer_list<S_BoxButton> buttons,
                                    const QString& text, RunEnd ended);
    // The end of a run that the core tells with CMD_RUNNING and `code`.
    static RunEnd RunningEnds(quint32 code);

    // The parts of the look the behaviour acts on, handed over once built
    // (not owned): the message box, the header's help label and the save
    // page's calculation mark.
    void SetMessageBox(I_RJMessageBox* box) { m_messageBox = box; }
    void SetHelpLabel(QLabel* label) { m_helpLabel = label; }
    void SetCalculationMarkLabel(QLabel* label) { m_markLabel = label; }

    C_RJPageController* GetController(E_RJPageController which) const { return m_controllers[which]; }
    QDateTime LastPingAnswer() const { return m_lastPingAnswer; }
    bool IsUpdatePending() const { return m_updatePending; }
    bool IsRelaunchSet() const { return m_reactions.IsRelaunchSet(); }
    C_RJCalculationDisplay& CalculationDisplay() { return m_reactions.CalculationDisplay(); }
    QTimer* PingTimer() const { return m_pingTimer; }
    QTimer* TickTimer() const { return m_tickTimer; }
    int HeldCount() const { return m_held.Count(); }

    // Slots: the maintenance shortcuts, the header's close and help labels,
    // and the two timers.
    void displayInfos();
    void reportShortcut();
    void minimizing();
    void helping();
    void cheatclick();
    void cheatunclick();
    void refresh_lastseen();
    void pingtimer_timeout();
    void tickMarckTimer_timeout();

    // Test seams: the timers' intervals and the delay before reconnecting;
    // hooks that see each command as ProcessCommand starts and each link
    // state as it is handled; the page controllers' factory (null restores
    // the real one), in force for the Init calls that follow.
    void SetTimingsForTests(int pingMs, int tickMs, int reconnectMs);
    using CommandHook = std::function<void(I_RJCommand* command)>;
    using StateHook = std::function<void(E_RJConnectState state)>;
    void SetCommandHookForTests(CommandHook hook) { m_commandHook = std::move(hook); }
    void SetStateHookForTests(StateHook hook) { m_stateHook = std::move(hook); }
    static void SetControllerFactoryForTests(PageControllerFactory factory);

private:
    void PostCommand(I_RJCommand* command);
    void HandleConnectionState(E_RJConnectState state);
    void Reconnect();
    I_RJConnect* Link() const;
    const C_Panel_Header_QUELTA* Header() const;
    // Runs the message box when no other is open; nullopt when refused.
    std::optional<int> RunBox(const char* operation, bool countdown, int seconds,
                              std::initializer_list<S_BoxButton> buttons, int picture, const QString& text,
                              RunEnd ended = {});

    C_RJBackGUI* m_gui;
    std::array<C_RJPageController*, PAGE_CONTROLLER_COUNT> m_controllers{};
    QMutex m_receiveMutex;
    C_RJHeldCommands m_held;
    C_RJCommandReactions m_reactions;
    QDateTime m_lastPingAnswer;
    QTimer* m_pingTimer = nullptr;
    QTimer* m_tickTimer = nullptr;
    QTimer* m_reconnectTimer = nullptr;
    bool m_boxOpen = false;
    RunEnd m_boxRunEnd; // the open box's run, when it asks about one
    bool m_updatePending = false;
    QShortcut* m_infoShortcut = nullptr;
    QShortcut* m_reportShortcut = nullptr;
    I_RJMessageBox* m_messageBox = nullptr;
    QLabel* m_helpLabel = nullptr;
    QLabel* m_markLabel = nullptr;
    CommandHook m_commandHook;
    StateHook m_stateHook;
};
