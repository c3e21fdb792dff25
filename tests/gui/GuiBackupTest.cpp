// The first backup driven from the window, in process (GuiProgramTest). The
// stored items are rebuilt by outside tools and checked with sha256sum.
#include "Faults.h"
#include "GuiProgramFixture.h"
#include "routes_script.h"

#include "base/Command.h"
#include "base/CommandIds.h"
#include "base/IAppCenter.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/FooterDisplay.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/PanelTabBar.h"
#include "gui/RaiseBox.h"
#include "gui/StateManager.h"
#include "gui/Systray.h"
#include "gui/TrayIcon.h"
#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/SkinButtons.h"
#include "gui/trees/JournalSummary.h"
#include "gui/trees/LogsTree.h"
#include "platform/Clock.h"
#include "gui/pages/PanHistory.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeManualBackup.h"
#include "gui/pages/PanHomeMenu.h"
#include "support/Process.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

C_Panel_Content_PanHome_MenuPan_ManualBackup_QUELTA* Pane()
{
    return GetHomePage()->MenuPan()->ManualBackupPan();
}

C_Panel_Footer* Footer()
{
    return GetBackGUI()->GetLook()->MainPanel()->Footer();
}

// The notice raised with the text, rising or shown; null when none is.
C_RJRaiseBox* RaisedNotice(const QString& text)
{
    for (C_RJRaiseBox* box : C_RJRaiseBox::Pool()) {
        if (box && box->State() != C_RJRaiseBox::HIDDEN && box->TextLabel()->text().contains(text))
            return box;
    }
    return nullptr;
}

bool NoticeRaised(const QString& text)
{
    return RaisedNotice(text) != nullptr;
}

// The picture's width and height as ImageMagick reads them.
QString PictureSize(const QString& name)
{
    const ProgramResult size = RunProgram("identify", {"-format", "%w %h", ScreenshotPath(name)});
    return size.exitCode == 0 ? QString::fromUtf8(size.out) : QString();
}

// Reads every form body given in a JSON list with Python's strict parser (a
// malformed body stops it) and prints the bodies' name/value pairs as JSON.
const char kParseBodies[] = R"(
import json, sys, urllib.parse
bodies = json.load(open(sys.argv[1]))
print(json.dumps([urllib.parse.parse_qsl(b, keep_blank_values=True, strict_parsing=True) for b in bodies]))
)";

using Pairs = QList<QPair<QString, QString>>;

QString ValueOf(const Pairs& pairs, const QString& name)
{
    for (const auto& pair : pairs) {
        if (pair.first == name)
            return pair.second;
    }
    return {};
}

} // namespace

class GuiBackupTest : public GuiProgramTest {
protected:
    void SetUp() override
    {
        GuiProgramTest::SetUp();
        tree = env.Path("tree/");
        Put("un mega.bin", RandomBytes(1 << 20, 1));
        Put("vide", "");
        Put("dossier avec blancs/été à Noël.txt", "des accents et des blancs\n");
        Put("gros.bin", RandomBytes(16 << 20, 2));
        const ProgramResult manifest = RunProgram(
            "sh", {"-c", "cd \"$1\" && find . -type f -print0 | sort -z | xargs -0 sha256sum", "sh", tree});
        ASSERT_EQ(manifest.exitCode, 0);
        WriteAll(env.Path("manifest"), manifest.out);
        const QString data = env.UserHome() + ".local/share/Solvanta/";
        QDir().mkpath(data);
        WriteAll(data + "dossiers.txt", QByteArray("RJ\x01\x01") + "0|0|" + tree.toUtf8() + "\n");
    }
    // The command words sent to the service, without the keep-alive.
    QStringList Words()
    {
        QStringList words;
        for (const svc::RequestRecord& r : service().log().Requests()) {
            if (r.path != "/cgi/gonogo.cgi")
                continue;
            const QString body = QString::fromStdString(r.body).section("&lang=", 0, 0).mid(9);
            if (!body.startsWith("NOOP"))
                words << body;
        }
        return words;
    }
    // The command bodies sent to the service, as parse_qsl reads them: the
    // command word first, the language among the fields.
    QList<Pairs> ParsedCommands()
    {
        QJsonArray bodies;
        for (const svc::RequestRecord& r : service().log().Requests()) {
            if (r.path == "/cgi/gonogo.cgi")
                bodies << QString::fromStdString(r.body);
        }
        const QString file = env.Path("bodies.json");
        WriteAll(file, QJsonDocument(bodies).toJson());
        const ProgramResult parsed = RunPython(kParseBodies, {file});
        EXPECT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
        QList<Pairs> commands;
        for (const QJsonValue& body : QJsonDocument::fromJson(parsed.out).array()) {
            Pairs pairs;
            for (const QJsonValue& pair : body.toArray())
                pairs << qMakePair(pair[0].toString(), pair[1].toString());
            EXPECT_FALSE(ValueOf(pairs, "lang").isEmpty()) << QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact).toStdString();
            commands << pairs;
        }
        EXPECT_EQ(commands.size(), bodies.size());
        return commands;
    }
    // The pairs of the last command sent with this word.
    Pairs LastCommand(const QString& word)
    {
        Pairs found;
        for (const Pairs& pairs : ParsedCommands()) {
            if (!pairs.isEmpty() && pairs.first().second == word)
                found = pairs;
        }
        return found;
    }
    // The stand-in holds the first package upload for `ms`. Past the
    // journal's size: only a package upload hangs, never the report the core
    // still sends after a cancel.
    void HoldFirstPackage(int ms)
    {
        svc::Fault stall;
        stall.kind = svc::Fault::Kind::Stall;
        stall.prefix = "/cgi/uploadv4.cgi";
        stall.side = svc::Fault::Side::Request;
        stall.afterBytes = 65536;
        stall.stallMs = ms;
        stall.count = 1;
        service().faults().Add(stall);
    }
    // Starts a backup from the window and waits until its transfer has begun:
    // the first status line is empty and the first package is on its way to
    // the stand-in, which holds it.
    bool StartUntilTheTransfer()
    {
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        return PumpUntil(
            [&] {
                GetBackGUI()->GetLook()->FlushFooter();
                return !Footer()->CurrentFileLabel()->text().isEmpty() && Footer()->StatusLine1()->text().isEmpty()
                       && service().faults().Empty();
            },
            300000);
    }
    void CheckStoredItems()
    {
        const QString rebuilt = RebuildStoredItems();
        const ProgramResult check = RunProgram(
            "sh", {"-c", "cd \"$1\" && sha256sum -c --quiet \"$2\"", "sh", rebuilt + tree, env.Path("manifest")});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
    }

    // The core's copy of the run's journal is listed under today and shown
    // with the values awk reads from it.
    void CheckHistoryShowsTheJournal()
    {
        const QString logs = GetAppCenter()->GetLogsPath();
        ASSERT_TRUE(PumpUntil([&] { return !ListJournals(logs).empty(); }, 60000));
        const QString journal = ListJournals(logs).front().path;
        const ProgramResult awk = RunProgram(
            "awk", {"-F|", R"($1=="TAILLE"||$1=="NB_FICHIER"||$1=="CODE"||$1=="RESULTAT"{print $1"="$2})", journal});
        QHash<QString, QString> values;
        for (const QString& line : QString::fromUtf8(awk.out).split('\n', Qt::SkipEmptyParts))
            values.insert(line.section('=', 0, 0), line.section('=', 1));
        ASSERT_EQ(values.value("CODE"), "20") << awk.out.toStdString();
        QTest::mouseClick(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HISTORY), Qt::LeftButton);
        C_Panel_Content_PanHistory* page = GetHistoryPage();
        ASSERT_NE(page, nullptr);
        QTreeWidget* list = page->WestPan()->OperationsList();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        EXPECT_EQ(list->topLevelItem(0)->text(0), plat::Now().toString("dd/MM/yy"));
        ASSERT_EQ(list->topLevelItem(0)->childCount(), 1);
        EXPECT_TRUE(list->topLevelItem(0)->child(0)->text(0).endsWith(" : Sauvegarde"));
        const QString summary = page->OperationDescPan()->SummaryLabel()->text();
        EXPECT_TRUE(summary.contains("Fichiers : " + values.value("NB_FICHIER") + "<")) << summary.toStdString();
        EXPECT_TRUE(summary.contains("Volume : " + FormatByteSize(values.value("TAILLE").toLongLong()) + "<"))
            << summary.toStdString();
        // The core closes a backup the service still processes with JNL_PROCESSING.
        const QHash<QString, QString> results{{"JNL_PROCESSING", "En cours de traitement par nos serveurs"},
                                              {"JNL_BACKUP_OK", "Sauvegarde validée"}};
        ASSERT_TRUE(results.contains(values.value("RESULTAT"))) << values.value("RESULTAT").toStdString();
        EXPECT_TRUE(summary.contains("Résultat : " + results.value(values.value("RESULTAT")) + "<"))
            << summary.toStdString();
        SaveWindow("backup-history");
    }

};

TEST_F(GuiBackupTest, BackupStartedFromTheWindowRunsToItsEnd)
{
    struct Sample {
        bool stopShown, startDisabled, tabsDisabled, fileShown, countsShown;
    };
    QList<Sample> samples;
    QList<int> trayStates;
    QStringList tips;
    RunScenario([&] {
        SaveWindow("backup-home-idle");
        auto recordTray = [&] {
            const int state = GetBackGUI()->GetTray()->GetState();
            if (trayStates.last() != state)
                trayStates << state;
        };
        // The footer writes every record at once and the window is sampled
        // before each command the GUI handles, so every state the commands
        // leave is seen however fast the run goes.
        GetBackGUI()->GetLook()->FooterDisplay()->SetInterval(0);
        bool runningSaved = false;
        GetBackGUI()->GetBehavior()->SetCommandHookForTests([&](I_RJCommand*) {
            // From the click on.
            if (trayStates.isEmpty())
                return;
            C_Panel_Footer* footer = Footer();
            recordTray();
            // While the backup runs, as the state manager has it.
            if (!GetBackGUI()->GetStateManager()->IsOn(C_RJStateManager::STATE_BACKING_UP))
                return;
            samples << Sample{!Pane()->StopButton()->isHidden(), !Pane()->StartButton()->isEnabled(),
                              !GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HISTORY)->isEnabled(),
                              footer->CurrentFileLabel()->text().startsWith("de "),
                              footer->FileCountBarText()->text().contains(" / ")};
            if (samples.last().fileShown && !runningSaved) {
                SaveWindow("backup-running");
                runningSaved = true;
            }
        });
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        trayStates << GetBackGUI()->GetTray()->GetState();
        EXPECT_TRUE(PumpUntil([&] { return LogHas("SetState(12, 0)"); }, 300000));
        GetBackGUI()->GetBehavior()->SetCommandHookForTests(nullptr);
        recordTray();
        EXPECT_TRUE(PumpUntil([] { return NoticeRaised("Fin de la sauvegarde"); }, 30000));
        SaveWindow("backup-end");
        // The notice drawn once it has risen to its full size.
        EXPECT_TRUE(PumpUntil(
            [] {
                C_RJRaiseBox* notice = RaisedNotice("Fin de la sauvegarde");
                return notice && notice->State() == C_RJRaiseBox::SHOWN;
            },
            30000));
        if (C_RJRaiseBox* notice = RaisedNotice("Fin de la sauvegarde"))
            SaveScreenshotImage(notice->grab().toImage(), "backup-end-notice");
        EXPECT_FALSE(Pane()->StartButton()->isHidden());
        EXPECT_TRUE(Pane()->StartButton()->isEnabled());
        EXPECT_TRUE(Pane()->StopButton()->isHidden());
        EXPECT_TRUE(Footer()->VolumeBar()->isHidden());
        EXPECT_TRUE(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HISTORY)->isEnabled());
        EXPECT_EQ(Footer()->BusyAnimation()->CurrentAnimation(), 0);
        EXPECT_EQ(GetBackGUI()->GetTray()->GetState(), 0);
        CheckHistoryShowsTheJournal();
    });

    const QString log = CoreLog();
    int at = 0;
    for (const char* line : {"C_RJStateManager::SetState(13, 1)", "C_RJStateManager::SetState(12, 1)",
                             "C_RJStateManager::SetState(0, 1)", "C_RJStateManager::SetState(12, 0)"}) {
        const int found = log.indexOf(line, at);
        EXPECT_GE(found, 0) << line;
        at = std::max(at, found);
    }
    EXPECT_EQ(trayStates, (QList<int>{4, 1, 0}));
    bool counted = false;
    for (const TrayCall& call : recorder.calls)
        counted = counted || call.tip.startsWith("Fichier ");
    EXPECT_TRUE(counted);
    ASSERT_FALSE(samples.isEmpty());
    bool fileSeen = false, countsSeen = false;
    for (const Sample& s : samples) {
        EXPECT_TRUE(s.stopShown);
        EXPECT_TRUE(s.startDisabled);
        EXPECT_TRUE(s.tabsDisabled);
        fileSeen = fileSeen || s.fileShown;
        countsSeen = countsSeen || s.countsShown;
    }
    EXPECT_TRUE(fileSeen);
    EXPECT_TRUE(countsSeen);
    // From the request to its end, after the start-up's words.
    const QStringList words = Words();
    const qsizetype request = words.indexOf(QRegularExpression("^BACKUP_REQUEST_GO&type_backup=20.*"));
    EXPECT_GE(request, 0) << words.join('\n').toStdString();
    ASSERT_FALSE(words.isEmpty());
    EXPECT_TRUE(words.last().startsWith("BACKUP_END")) << words.join('\n').toStdString();
    for (const char* window : {"backup-home-idle", "backup-running", "backup-end"})
        EXPECT_EQ(PictureSize(window), "760 603") << window;
    EXPECT_EQ(PictureSize("backup-end-notice"), "147 79");
    EXPECT_EQ(ValueOf(LastCommand("BACKUP_REQUEST_GO"), "type_backup"), "20");
    EXPECT_FALSE(LastCommand("BACKUP_END").isEmpty());
    EXPECT_TRUE(power.calls.isEmpty());
    CheckStoredItems();
}

TEST_F(GuiBackupTest, CancelledDuringTheTransferKeepsWhatWasSent)
{
    HoldFirstPackage(120000);
    RunScenario([&] {
        ASSERT_TRUE(StartUntilTheTransfer());
        AnswerBoxWhenShown("backup-cancel-question", 0);
        QTest::mouseClick(Pane()->StopButton(), Qt::LeftButton);
        // Well before the stall would end by itself.
        EXPECT_TRUE(PumpUntil([] { return NoticeRaised("Sauvegarde annulée par l'utilisateur"); }, 30000));
        EXPECT_TRUE(PumpUntil([&] { return LogHas("SetState(12, 0)"); }, 30000));
    });
    // The core's own follow-up requests (INIT) may come after the backup's end.
    const QStringList backupWords = Words().filter(QRegularExpression("^BACKUP_"));
    ASSERT_FALSE(backupWords.isEmpty());
    EXPECT_TRUE(backupWords.last().startsWith("BACKUP_END&canceled=1")) << Words().join('\n').toStdString();
    EXPECT_EQ(ValueOf(LastCommand("BACKUP_END"), "canceled"), "1");
}

// The stand-in holds the first package a few seconds while the stop question
// is open, then takes it: the backup ends meanwhile, the box closes by itself
// and the end shows as usual, the page back at rest; the run is not dropped.
TEST_F(GuiBackupTest, TheStopQuestionClosesWhenTheBackupEndsMeanwhile)
{
    HoldFirstPackage(4000);
    RunScenario([&] {
        ASSERT_TRUE(StartUntilTheTransfer());
        // The box over the window once shown; never answered, unless it is
        // still open long after the backup could have ended.
        C_RJMessageBox* box = GetBackGUI()->GetLook()->MessageBox();
        QString asked;
        QTimer shown;
        QObject::connect(&shown, &QTimer::timeout, [&] {
            if (!box->isVisible() || !asked.isEmpty())
                return;
            asked = box->TextLabel()->text();
            QImage window = GetBackGUI()->grab().toImage();
            QPainter painter(&window);
            painter.drawPixmap(box->mapToGlobal(QPoint()) - GetBackGUI()->mapToGlobal(QPoint()), box->grab());
            painter.end();
            SaveScreenshotImage(window, "backup-stop-question-open");
        });
        shown.start(20);
        QTimer lateAnswer;
        lateAnswer.setSingleShot(true);
        QObject::connect(&lateAnswer, &QTimer::timeout, [box] {
            if (box->isVisible() && box->Buttons().size() == 3)
                QTest::mouseClick(box->Buttons()[2], Qt::LeftButton);
        });
        lateAnswer.start(120000);
        QTest::mouseClick(Pane()->StopButton(), Qt::LeftButton);
        EXPECT_TRUE(lateAnswer.isActive()) << "the box stayed open";
        EXPECT_EQ(asked, "Voulez vous conserver les fichiers déjà transférés ?");
        EXPECT_TRUE(PumpUntil([] { return NoticeRaised("Fin de la sauvegarde"); }, 30000));
        EXPECT_TRUE(PumpUntil([&] { return LogHas("SetState(12, 0)"); }, 30000));
        EXPECT_TRUE(LogHas("the backup had already ended: everything it sent is kept"));
        GetBackGUI()->GetLook()->FlushFooter();
        EXPECT_TRUE(Footer()->StatusLine1()->text().isEmpty());
        EXPECT_TRUE(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HISTORY)->isEnabled());
        EXPECT_TRUE(Pane()->StopButton()->isHidden());
        EXPECT_TRUE(Pane()->StartButton()->isEnabled());
        SaveWindow("backup-ended-under-question");
    });
    const QStringList backupWords = Words().filter(QRegularExpression("^BACKUP_"));
    ASSERT_FALSE(backupWords.isEmpty());
    EXPECT_EQ(backupWords.last().section('&', 0, 0), "BACKUP_END") << Words().join('\n').toStdString();
    EXPECT_TRUE(ValueOf(LastCommand("BACKUP_END"), "canceled").isEmpty());
    CheckStoredItems();
}

TEST_F(GuiBackupTest, RefusedBackupAsksToRelaunchAndTheCoreRetries)
{
    service().script().Refuse("BACKUP_REQUEST_GO", 1, "non");
    RunScenario([&] {
        AnswerBoxWhenShown("backup-relaunch-question", 0);
        QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
        EXPECT_TRUE(PumpUntil([&] { return LogHas("C_RJBehavior::Send() > ID : 34"); }, 300000));
        EXPECT_TRUE(PumpUntil([&] { return LogHas("SetState(12, 0)"); }, 60000));
        EXPECT_TRUE(Pane()->StartButton()->isEnabled());
    });
}

// Every upload fails during a backup, its journal's too: the history shows the
// run failed at once, not as one the service still processes, and the next
// backup sends that journal, as the history reads it.
TEST_F(GuiBackupTest, JournalNotSentDuringAnOutageGoesWithTheNextBackup)
{
    QString logs;
    RunScenario([&] {
        logs = GetAppCenter()->GetLogsPath();
        svc::Fault down;
        down.prefix = "/cgi/uploadv4.cgi";
        down.status = 503;
        service().faults().Add(down);
        const auto backup = [&] {
            const qsizetype ended = CoreLog().count("SetState(12, 0)");
            QTest::mouseClick(Pane()->StartButton(), Qt::LeftButton);
            return PumpUntil([&] { return CoreLog().count("SetState(12, 0)") > ended; }, 300000);
        };
        ASSERT_TRUE(backup());
        const QString summary = NewestRunSummary("Sauvegarde");
        EXPECT_TRUE(summary.contains("Résultat : Echec de la sauvegarde<")) << summary.toStdString();
        QTreeWidget* runs = GetHistoryPage()->WestPan()->OperationsList();
        ASSERT_EQ(runs->topLevelItemCount(), 1);
        EXPECT_EQ(runs->topLevelItem(0)->childCount(), 1);
        SaveWindow("backup-history-journal-not-sent");

        service().faults().Clear();
        QTest::mouseClick(GetBackGUI()->GetLook()->MainPanel()->TabBar()->Tab(TAB_HOME), Qt::LeftButton);
        ASSERT_TRUE(backup());
    });

    const std::vector<C_RJJournalFile> kept = ListJournals(logs);
    ASSERT_EQ(kept.size(), 2u);
    const QByteArray first = ReadAll(kept.back().path);
    EXPECT_TRUE(first.contains("\nRESULTAT|JNL_BACKUP_FAILED\n")) << first.toStdString();
    const auto account = svc::ReadAccount(ServiceDir(), "DEMO0001");
    ASSERT_TRUE(account);
    const QString sent = QString::fromStdString(account->folder) + "journals/"
                         + QFileInfo(kept.back().path).fileName();
    EXPECT_EQ(ReadAll(sent), first);
    EXPECT_TRUE(QDir(logs).entryList({"*.unsent"}).isEmpty());
}
