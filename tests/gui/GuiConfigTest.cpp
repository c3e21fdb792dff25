// The configuration page in process with the real core and the service
// stand-in (GuiProgramTest): the connection test, with and without a proxy
// that asks for credentials, and the forms' "Valider" down to the core's and
// the service's stores.
#include "../net/NetTestUtil.h"
#include "Accounts.h"
#include "Faults.h"
#include "GuiProgramFixture.h"

#include "base/CommandIds.h"
#include "base/ConfigFile.h"
#include "base/Crypt.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/BehaviorConfig.h"
#include "gui/GuiPassword.h"
#include "gui/PanelFooter.h"
#include "gui/PanelMain.h"
#include "gui/StateManager.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/TimeEdit.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigGeneral.h"
#include "net/Net.h"
#include "support/PumpUntil.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTime>
#include <QUrl>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The icon's state with nothing selected for backup.
constexpr int kEmptySelection = 3;

C_Panel_Content_PanConfig_ConfigPan* Forms()
{
    return GetConfigPage()->ConfigPan();
}

C_Behavior_Config* Controller()
{
    return dynamic_cast<C_Behavior_Config*>(GetBackGUI()->GetBehavior()->GetController(CONTROLLER_CONFIG));
}

QString BoxText()
{
    return GetBackGUI()->GetLook()->MessageBox()->TextLabel()->text();
}

// The footer tells that the core stored the address.
bool EmailSavedShown()
{
    C_RJBackLook* look = GetBackGUI()->GetLook();
    look->FlushFooter();
    return look->MainPanel()->Footer()->StatusLine1()->text() == "Votre e-mail a bien été enregistré.";
}

bool StatusShown(const QString& text)
{
    C_RJBackLook* look = GetBackGUI()->GetLook();
    look->FlushFooter();
    return look->MainPanel()->Footer()->StatusLine1()->text() == text;
}

void TypeProxy(bool use, const QString& host, const QString& port, const QString& user, const QString& password)
{
    C_Panel_Content_PanConfig_ConfigPan_Advanced_HttpForm* proxy = Forms()->AdvancedForm()->HttpForm();
    proxy->UseBox()->setChecked(use);
    proxy->HostField()->setText(host);
    proxy->PortField()->setText(port);
    proxy->UserField()->setText(user);
    proxy->PasswordField()->setText(password);
}

// The proxy's password: sent as typed, in UTF-8, with no '%' escape.
const char kProxyPassword[] = "p%41\xc3\xa9\xe2\x82\xac";

// With a proxy that asks for the credentials "u" and kProxyPassword.
class GuiConfigTest : public GuiProgramTest {
protected:
    void SetUp() override
    {
        GuiProgramTest::SetUp();
        record = env.Path("proxy.record");
        proxy = std::make_unique<PortProcess>(PythonProgram(),
                                              QStringList{ToolPath("connect_proxy.py"), "--record", record,
                                                          "--auth",
                                                          QString("u:") + QString::fromUtf8(kProxyPassword)},
                                              env.Path("proxy.port"));
        ASSERT_GT(proxy->Port(), 0);
        port = QString::number(proxy->Port());
    }
    void TearDown() override
    {
        proxy.reset();
        GuiProgramTest::TearDown();
    }

    // The core's settings file as the core saved it.
    QString CoreSaved(const char* key) const
    {
        C_RJConfigFile stored(env.Home() + "config.cfg");
        EXPECT_TRUE(stored.Load(true));
        return stored.Get(key);
    }
    std::map<std::string, std::string> ServiceSettings()
    {
        const auto account = svc::ReadAccount(ServiceDir(), "DEMO0001");
        EXPECT_TRUE(account);
        return account ? svc::ReadSettings(*account) : std::map<std::string, std::string>{};
    }
    // A request for the test page on a client of its own: it goes out as the
    // program's stored settings say, direct and with the user's certificate.
    void OtherClientUsesTheStoredSettings()
    {
        const QByteArray tunnels = ReadAll(record);
        C_RJNet other;
        QString reply;
        EXPECT_EQ(other.RequestForm(QString::fromStdString(Url("/urltest.txt")), nullptr, nullptr, QString(), &reply,
                                    QString()),
                  NET_OK);
        EXPECT_EQ(reply, "TESTOK");
        const auto requests = service().log().RequestsTo("/urltest.txt");
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().peerCn, "DEMO0001");
        EXPECT_EQ(ReadAll(record), tunnels) << "not through the proxy";
    }

    QString record;
    std::unique_ptr<PortProcess> proxy;
    QString port;
};

// Each case, then a request of another client. curl with the same pair and
// proxy agrees with each verdict.
TEST_F(GuiConfigTest, ConnectionTestUsesTheTypedProxyForItselfOnly)
{
    const QString front = QString::fromStdString(service().BaseUrl()) + "/";
    const QString proxyFailure = "Impossible d'établir la connexion, veuillez vérifier vos paramètres de connexion à "
                                 "Internet et de proxy.";
    const QString directFailure = "Impossible d'établir la connexion, veuillez vérifier vos paramètres de connexion "
                                  "à Internet.";
    RunScenario([&] {
        // The program speaks as the installed user from now on: the test
        // speaks as the service all the same, and leaves the user's pair.
        C_RJNet::SetSslCert(QString::fromStdString(Cert("user_DEMO0001_pub.pem")));
        C_RJNet::SetSslKey(QString::fromStdString(Cert("user_DEMO0001_priv.pem")));
        C_RJNet::SetSslKeyPassword(QString::fromStdString(CertPass()));
        GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_CONFIG, true);
        GetConfigPage()->ShowConfigForm(CONFIG_FORM_ADVANCED);
        const struct {
            const char* name;
            bool use;
            const char* user;
            const char* password;
            const char* frontUrl; // "" the stand-in
            bool faultWithoutWord;
            bool passes;
            QString box;
        } cases[] = {
            {"direct", false, "", "", "", false, true, ""},
            {"proxy", true, "u", kProxyPassword, "", false, true, ""},
            {"proxy-refused", true, "u", "wrong-secret-7", "", false, false, proxyFailure},
            {"stopped", false, "", "", "https://127.0.0.1:1/", false, false, directFailure},
            {"no-word", false, "", "", "", true, false, directFailure},
        };
        for (const auto& c : cases) {
            qputenv("SOLVANTA_FRONT_URL", (*c.frontUrl ? QString(c.frontUrl) : front).toUtf8());
            if (c.faultWithoutWord)
                service().faults().Add(svc::Fault{svc::Fault::Kind::Status, "/urltest.txt", 1, 200});
            TypeProxy(c.use, "127.0.0.1", port, c.user, c.password);
            if (!c.passes)
                AnswerBoxWhenShown(QString("config-connection-") + c.name, 0);
            EXPECT_EQ(Controller()->testConnectClicked(false), c.passes) << c.name;
            if (!c.passes)
                EXPECT_EQ(BoxText(), c.box) << c.name;
            if (!*c.frontUrl) {
                const auto requests = service().log().RequestsTo("/urltest.txt");
                ASSERT_FALSE(requests.empty()) << c.name;
                EXPECT_EQ(requests.back().peerCn, "service") << c.name;
            }
            OtherClientUsesTheStoredSettings();

            if (*c.frontUrl)
                continue;
            QStringList extra;
            if (c.use)
                extra << "-x"
                      << QString("http://%1:%2@127.0.0.1:%3")
                             .arg(c.user,
                                  QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(c.password))),
                                  port);
            if (c.faultWithoutWord)
                service().faults().Add(svc::Fault{svc::Fault::Kind::Status, "/urltest.txt", 1, 200});
            const ProgramResult curl = CurlWithPair("service", "/urltest.txt", extra);
            EXPECT_EQ(curl.exitCode == 0 && curl.out.contains("TESTOK"), c.passes) << c.name << curl.err.toStdString();
        }
        qputenv("SOLVANTA_FRONT_URL", front.toUtf8());

        // The proxy refused: the advanced form's "Valider" sends no proxy.
        TypeProxy(true, "127.0.0.1", port, "u", "wrong-secret-7");
        AnswerBoxWhenShown("config-proxy-validation-refused", 0);
        Forms()->AdvancedForm()->ValidateButton()->click();
        EXPECT_EQ(BoxText(), proxyFailure);
    }, kEmptySelection);
    EXPECT_EQ(CoreSaved("proxyhost"), "");
    EXPECT_NE(CoreSaved("use_http_proxy"), "1");
    EXPECT_TRUE(LogHas("C_Behavior_Config::testConnectClicked() > chk"));
    EXPECT_FALSE(LogHas("wrong-secret-7")) << "no credential in the log";
}

// Planning, e-mail, proxy and temporary folder: each "Valider" down to the
// core and the service, and the forms after the core's answers.
TEST_F(GuiConfigTest, ValidatedFormsReachTheCoreAndTheService)
{
    const QString tmp = env.Path("work/");
    QList<quint32> seen;
    RunScenario([&] {
        C_RJBehavior* behavior = GetBackGUI()->GetBehavior();
        behavior->SetCommandHookForTests([&seen](I_RJCommand* command) { seen << command->GetId(); });
        GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_CONFIG, true);

        // Planning: Monday and Thursday.
        GetConfigPage()->ShowConfigForm(CONFIG_FORM_PLANNING);
        C_Panel_Content_PanConfig_ConfigPan_PlanificationForm* grid = Forms()->PlanningForm()->PlanificationForm();
        for (int day = 0; day < 7; ++day) {
            grid->DayBox(day)->setChecked(day == 0 || day == 3);
            grid->ShutdownBox(day)->setChecked(day == 3);
            grid->RetryBox(day)->setChecked(day != 6);
        }
        grid->TimeEditor(0)->setTime(QTime(20, 0));
        grid->TimeEditor(3)->setTime(QTime(7, 45));
        Forms()->PlanningForm()->ValidateButton()->click();
        EXPECT_TRUE(PumpUntil([&] { return seen.contains(CMD_SEND_CONFIG) && seen.contains(CMD_GET_CONFIG); }, 60000))
            << "the answer and the reload";
        // What the reload shows is what the service keeps.
        grid->DayBox(0)->setChecked(false);
        seen.clear();
        GetBackGUI()->GetLook()->RefreshSettings();
        EXPECT_TRUE(grid->DayBox(0)->isChecked());
        EXPECT_EQ(grid->TimeEditor(3)->time(), QTime(7, 45));
        EXPECT_TRUE(grid->ShutdownBox(3)->isChecked());
        EXPECT_FALSE(grid->RetryBox(6)->isChecked());
        SaveWindow("config-planning-stored");

        // E-mail: the form shows the address once the core stored it.
        GetConfigPage()->ShowConfigForm(CONFIG_FORM_EMAIL);
        Forms()->EmailForm()->EmailPan()->NewAddressField()->setText("jean.dupont@exemple.fr");
        Forms()->EmailForm()->ValidateButton()->click();
        EXPECT_TRUE(PumpUntil([] { return EmailSavedShown(); }, 60000));
        EXPECT_EQ(Forms()->EmailForm()->EmailPan()->CurrentAddressLabel()->text(), "jean.dupont@exemple.fr");
        EXPECT_EQ(Forms()->EmailForm()->EmailPan()->NewAddressField()->text(), "");
        SaveWindow("config-email-stored");

        // Proxy: tested through the proxy, then kept by the core.
        GetConfigPage()->ShowConfigForm(CONFIG_FORM_ADVANCED);
        TypeProxy(true, "127.0.0.1", port, "u", QString::fromUtf8(kProxyPassword));
        Forms()->AdvancedForm()->ValidateButton()->click();
        EXPECT_TRUE(PumpUntil([&] { return seen.contains(CMD_HOME_PAGE); }, 60000)) << "the home page follows";
        // The test's request and the core's own, through the stored settings,
        // each with the password as typed (the proxy refuses any other).
        EXPECT_GE(ReadAll(record).count("CONNECT "), 2);

        // Temporary folder.
        GetConfigPage()->ShowConfigForm(CONFIG_FORM_TMP_FOLDER);
        Forms()->TempDirForm()->TempDirPan()->FolderField()->setText(tmp);
        AnswerBoxWhenShown("config-tmp-create-question", 0);
        Forms()->TempDirForm()->ValidateButton()->click();
        EXPECT_TRUE(PumpUntil([&] { return CoreSaved("tmp_path") == tmp + "Tmp/"; }, 60000));
    }, kEmptySelection);
    auto settings = ServiceSettings();
    EXPECT_EQ(settings["cron_schedule"], "2000,n,n,0745,n,n,n");
    EXPECT_EQ(settings["cron_shutdown"], "0,0,0,1,0,0,0");
    EXPECT_EQ(settings["cron_retry"], "1,1,1,1,1,1,0");
    EXPECT_EQ(settings["email"], "jean.dupont@exemple.fr");
    EXPECT_EQ(CoreSaved("use_http_proxy"), "1");
    EXPECT_EQ(CoreSaved("proxyhost"), "127.0.0.1");
    EXPECT_EQ(CoreSaved("proxyport"), port);
    EXPECT_EQ(CoreSaved("proxyuser"), "u");
    EXPECT_EQ(CoreSaved("proxypass"), QString::fromUtf8(kProxyPassword));
    EXPECT_EQ(CoreSaved("tmp_path"), tmp + "Tmp/");
}

// The temporary-folder form in the running program: after "Non" it shows
// the folder in force, and "Valider" on it keeps that folder as it is; the
// root and a file are refused before any question, and nothing is made.
TEST_F(GuiConfigTest, TemporaryFolderFormSavesWhatItShows)
{
    const QString chosen = env.Path("tmpalt/");
    WriteAll(env.Path("a-file"), "not a folder");
    // A folder the settings could not keep, as the folder button gives it.
    const QString lineFeed = env.Path("bad\nuse_http_proxy=0/");
    QDir().mkpath(lineFeed);
    const bool rootTmpBefore = QFileInfo::exists("/Tmp");
    QList<quint32> seen;
    RunScenario(
        [&] {
            GetBackGUI()->GetBehavior()->SetCommandHookForTests(
                [&seen](I_RJCommand* command) { seen << command->GetId(); });
            // The core has handled every command sent before once it answers a ping.
            const auto coreCaughtUp = [&] {
                seen.clear();
                GetBackGUI()->GetBehavior()->pingtimer_timeout();
                return PumpUntil([&] { return seen.contains(CMD_PING); }, 60000);
            };
            GetBackGUI()->GetStateManager()->SetState(C_RJStateManager::STATE_CONFIG, true);
            GetConfigPage()->ShowConfigForm(CONFIG_FORM_TMP_FOLDER);
            C_Panel_Content_PanConfig_ConfigPan_TempDir* form = Forms()->TempDirForm();
            QLineEdit* field = form->TempDirPan()->FolderField();

            field->setText(chosen);
            AnswerBoxWhenShown("config-tmp-create-yes", 0);
            form->ValidateButton()->click();
            ASSERT_TRUE(
                PumpUntil([&] { return GetBackGUI()->GetCoreStore().Get("tmp_path") == chosen + "Tmp/"; }, 60000))
                << "the GUI reads the settings again once the core stored them";
            EXPECT_EQ(CoreSaved("tmp_path"), chosen + "Tmp/");
            EXPECT_TRUE(
                PumpUntil([] { return StatusShown("Votre configuration a bien été enregistrée."); }, 60000))
                << "told once the core saved it";

            field->setText(env.Path("elsewhere/"));
            AnswerBoxWhenShown("config-tmp-create-no", 1);
            form->ValidateButton()->click();
            EXPECT_EQ(field->text(), chosen);
            SaveWindow("config-tmp-after-no");
            form->ValidateButton()->click();
            ASSERT_TRUE(coreCaughtUp());
            EXPECT_EQ(CoreSaved("tmp_path"), chosen + "Tmp/");

            for (const QString& refused : {QStringLiteral("/"), env.Path("a-file"), lineFeed}) {
                field->setText(refused);
                AnswerBoxWhenShown("config-tmp-refused", 0);
                form->ValidateButton()->click();
                EXPECT_EQ(BoxText(), "Impossible de sélectionner ce dossier.") << refused.toStdString();
                EXPECT_EQ(field->text(), chosen) << refused.toStdString();
            }
            SaveWindow("config-tmp-after-refusal");
            ASSERT_TRUE(coreCaughtUp());
        },
        kEmptySelection);
    EXPECT_EQ(CoreSaved("tmp_path"), chosen + "Tmp/");
    EXPECT_FALSE(QFileInfo::exists(lineFeed + "Tmp"));
    EXPECT_FALSE(QFileInfo::exists(chosen + "Tmp/Tmp"));
    EXPECT_FALSE(QFileInfo::exists(env.Path("elsewhere")));
    EXPECT_EQ(QFileInfo::exists("/Tmp"), rootTmpBefore);
}

// A settings file that could not be read at start, or that was changed
// anywhere (a third of the way into the program's store, over the account and
// the proxy; inside the gate password of the user's): the program keeps it
// aside and goes on with the defaults, never with what the damage made, logs
// it, and tells the user once, in one box, what to set again and where the
// file was kept; the other store keeps its values.
enum class E_Damage { None, Cut, Scrambled, ThirdInverted, PasswordInverted };

struct S_ResetCase {
    const char* name;
    E_Damage program;
    E_Damage user;
    const char* reset; // what the message names
    bool accountLost;  // and whether it says the account could not be read
};

void PrintTo(const S_ResetCase& c, std::ostream* os)
{
    *os << c.name;
}

// The bytes of an enciphered store, with `count` bytes inverted from `at`.
QByteArray Inverted(QByteArray bytes, qsizetype at, qsizetype count)
{
    for (qsizetype i = at; i < at + count; ++i)
        bytes[i] = char(~bytes[i]);
    return bytes;
}

void Damage(const QString& path, E_Damage damage)
{
    const QByteArray whole = ReadAll(path);
    const QByteArray text = DeCryptBuffer(whole).value_or(QByteArray());
    switch (damage) {
    case E_Damage::None:
        return;
    case E_Damage::Cut:
        WriteAll(path, whole.left(whole.size() / 2));
        return;
    case E_Damage::Scrambled:
        WriteAll(path, RandomBytes(512, 76));
        return;
    case E_Damage::ThirdInverted:
        WriteAll(path, Inverted(whole, whole.size() / 3, 16));
        return;
    case E_Damage::PasswordInverted:
        ASSERT_GT(text.indexOf("\npassword="), 0);
        WriteAll(path, Inverted(whole, 8 + text.indexOf("\npassword=") + 20, 8));
        return;
    }
}

class SettingsResetTest : public GuiProgramTest, public ::testing::WithParamInterface<S_ResetCase> {
protected:
    QString UserStorePath() const { return env.UserHome() + ".local/share/Solvanta/config.cfg"; }
};

TEST_P(SettingsResetTest, IsToldOnceAndTheOtherStoreIsKept)
{
    const S_ResetCase& c = GetParam();
    const bool programReset = c.program != E_Damage::None;
    const bool userReset = c.user != E_Damage::None;
    const QString programStore = env.Home() + "config.cfg";
    {
        C_RJConfigFile core(programStore);
        ASSERT_TRUE(core.Load(true));
        core.Set("serial", "DEMO0001");
        core.Set("clef1", "demo-clef-1-7c41e2");
        core.Set("clef2", "demo-clef-2-95ab03");
        core.Set("use_http_proxy", "0");
        core.Set("proxyhost", "proxy.exemple.fr");
        core.Set("proxyport", "3128");
        core.Set("tmp_path", env.Path("mes temporaires/Tmp/"));
        ASSERT_TRUE(core.Save(true));
    }
    Damage(programStore, c.program);
    {
        C_RJConfigFile gui(UserStorePath());
        gui.Set("tree_view_file", "0");
        gui.Set("password", C_RJGuiPassword::Hash("secret"));
        gui.Set("tree_view_hidden", "1");
        gui.Set("auto_start", "0");
        ASSERT_TRUE(gui.Save(true));
    }
    Damage(UserStorePath(), c.user);

    QString told;
    RunScenario([&] { told = BoxText(); }, kEmptySelection,
                [&] { AnswerBoxWhenShown(QString("settings-reset-") + c.name, 0); });

    QStringList kept;
    if (programReset)
        kept += QDir(env.Home()).entryList({"config.cfg.bad-*"});
    if (userReset)
        kept += QDir(QFileInfo(UserStorePath()).path()).entryList({"config.cfg.bad-*"});
    ASSERT_EQ(kept.size(), int(programReset) + int(userReset));
    EXPECT_TRUE(told.startsWith(QString("Vos réglages locaux étaient illisibles et ont été réinitialisés : %1.\n"
                                        "Veuillez les définir à nouveau dans l'onglet CONFIGURATION.\n")
                                    .arg(QString::fromUtf8(c.reset))))
        << told.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(told.contains("/" + name + "\n") || told.endsWith("/" + name)) << told.toStdString();
    EXPECT_EQ(
        told.contains("Votre compte n'a pas pu être relu : il doit être à nouveau associé à cet ordinateur."),
        c.accountLost)
        << told.toStdString();
    EXPECT_EQ(CoreLog().count("C_RJBehavior::SettingsReset()"), 1) << "told once";
    EXPECT_EQ(CoreLog().count(", kept as "), kept.size());

    C_RJConfigFile core(programStore);
    ASSERT_TRUE(core.Load(true));
    EXPECT_EQ(core.Get("proxyhost"), programReset ? "" : "proxy.exemple.fr");
    EXPECT_EQ(core.Get("proxyport"), programReset ? "" : "3128");
    EXPECT_EQ(core.Get("tmp_path"), programReset ? env.Home() + "Tmp/" : env.Path("mes temporaires/Tmp/"));
    // Kept, or asked of the service again as at a first start.
    EXPECT_EQ(core.Get("serial"), "DEMO0001");
    EXPECT_EQ(core.Get("clef1"), "demo-clef-1-7c41e2");
    EXPECT_EQ(core.Get("clef2"), "demo-clef-2-95ab03");
    C_RJConfigFile gui(UserStorePath());
    ASSERT_TRUE(gui.Load(true));
    EXPECT_EQ(C_RJGuiPassword::Check(gui.Get("password"), "secret"), !userReset);
    EXPECT_EQ(gui.Get("password").isEmpty(), userReset) << "no password but the one set, or none";
    EXPECT_EQ(gui.Get("auto_start"), userReset ? "1" : "0");
}

const S_ResetCase kResetCases[] = {
    {"program", E_Damage::Cut, E_Damage::None, "proxy, dossier temporaire", true},
    {"program_middle", E_Damage::ThirdInverted, E_Damage::None, "proxy, dossier temporaire", false},
    {"user", E_Damage::None, E_Damage::Scrambled,
     "mot de passe de la configuration, options de sélection, lancement au démarrage de l'ordinateur", false},
    {"user_password", E_Damage::None, E_Damage::PasswordInverted,
     "mot de passe de la configuration, options de sélection, lancement au démarrage de l'ordinateur", false},
    {"both", E_Damage::Cut, E_Damage::Scrambled,
     "proxy, dossier temporaire, mot de passe de la configuration, options de sélection, lancement au démarrage "
     "de l'ordinateur",
     true},
};

INSTANTIATE_TEST_SUITE_P(Stores, SettingsResetTest, ::testing::ValuesIn(kResetCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
