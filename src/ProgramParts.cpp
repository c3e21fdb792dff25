#include "ProgramParts.h"

#include "app_core/Core.h"
#include "base/Translator.h"
#include "core/CoreParts.h"
#include "gui/BackGUI.h"
#include "gui/kit/StyleCrypt.h"
#include "mail/ListedMail.h"
#include "mail/MailScanners.h"

#include <QApplication>
#include <QMessageBox>

std::unique_ptr<QCoreApplication> C_RJProgramParts::NewApplication(int& argc, char** argv)
{
    // Fonts and palette are the skin's: the desktop theme changes neither.
    QGuiApplication::setDesktopSettingsAware(false);
    return std::make_unique<QApplication>(argc, argv);
}

I_RJModule* C_RJProgramParts::NewCore(QCoreApplication& app)
{
    // The listing's mail lines become mail items; the selection's mail lines
    // are scanned by the mail clients' scanners.
    InstallMailItemFactory();
    InstallMailScannerFactory();
    return new C_RJCore(&app, std::make_unique<C_RJCoreParts>());
}

I_RJModule* C_RJProgramParts::NewGui(QCoreApplication& app)
{
    m_gui = new C_RJBackGUI(qobject_cast<QApplication*>(&app));
    return m_gui;
}

void C_RJProgramParts::HideGuiAtStart()
{
    m_gui->GetGuiStore().Set(QStringLiteral("hidden_gui"), QStringLiteral("1"));
}

void C_RJProgramParts::ExchangeLinkConfigs()
{
    I_RJConnectConfig* core = C_RJCore::GetConnectConfig();
    I_RJConnectConfig* gui = C_RJBackGUI::GetConnectConfig();
    C_RJCore::SetConnectConfig(gui);
    C_RJBackGUI::SetConnectConfig(core);
}

void C_RJProgramParts::ShowStartRefused(const QString& lockFile)
{
    // No module exists: the box loads the program's translation itself.
    RegisterSkinResource();
    RJT translation(QCoreApplication::instance());
    if (translation.Load(0, QStringLiteral(":/translation.qm")))
        (void)translation.Install(0);
    QMessageBox::critical(nullptr, kProgramName,
                          RJT::tr("Solvanta ne peut pas demarrer : le verrou qui empeche deux copies du programme "
                                  "de tourner ensemble n'a pas pu etre pris dans le dossier %1. Ce dossier doit "
                                  "appartenir a cet utilisateur et n'etre accessible qu'a lui.")
                              .arg(lockFile.section(QLatin1Char('/'), 0, -2)));
}
