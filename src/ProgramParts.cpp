/*
 * Supplies the start sequence with the concrete application, core and GUI objects, and shows the
 * boxes that explain a start problem. NewGui keeps the window pointer that HideGuiAtStart uses and
 * that the folder notice takes as its parent. The box methods load the translation themselves, so
 * they can run before a module exists.
 */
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

namespace {

// Before any module exists the boxes load the program's translation themselves.
void LoadTranslation(RJT& translation)
{
    RegisterSkinResource();
    // When the load fails nothing is installed, and the boxes show the texts as written in the
    // source.
    if (translation.Load(0, QStringLiteral(":/translation.qm")))
        (void)translation.Install(0);
}

} // namespace

// Qt reads the desktop setting while the application object is built, so it has to be set before
// the constructor runs.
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
    // Both factories are in place before the core is created, so it cannot start work without
    // them.
    InstallMailScannerFactory();
    return new C_RJCore(&app, std::make_unique<C_RJCoreParts>());
}

I_RJModule* C_RJProgramParts::NewGui(QCoreApplication& app)
{
    m_gui = new C_RJBackGUI(qobject_cast<QApplication*>(&app));
    return m_gui;
}

// NewGui must have run, since the window pointer is used without a check.
void C_RJProgramParts::HideGuiAtStart()
{
    m_gui->GetGuiStore().Set(QStringLiteral("hidden_gui"), QStringLiteral("1"));
}

// Swaps the link settings so that each module holds the other's. Both are read before either is
// set, so a setter cannot change what the second read returns.
void C_RJProgramParts::ExchangeLinkConfigs()
{
    I_RJConnectConfig* core = C_RJCore::GetConnectConfig();
    I_RJConnectConfig* gui = C_RJBackGUI::GetConnectConfig();
    C_RJCore::SetConnectConfig(gui);
    C_RJBackGUI::SetConnectConfig(core);
}

void C_RJProgramParts::ShowStartRefused(const QString& lockFile)
{
    RJT translation(QCoreApplication::instance());
    LoadTranslation(translation);
    // section() drops the last path part: "/a/b/lock" is shown as "/a/b". critical() blocks, so
    // the local translation outlives the box.
    QMessageBox::critical(nullptr, kProgramName,
                          RJT::tr("Solvanta ne peut pas demarrer : le verrou qui empeche deux copies du programme "
                                  "de tourner ensemble n'a pas pu etre pris dans le dossier %1. Ce dossier doit "
                                  "appartenir a cet utilisateur et n'etre accessible qu'a lui.")
                              .arg(lockFile.section(QLatin1Char('/'), 0, -2)));
}

void C_RJProgramParts::ShowProgramFolderInUse(const QString& folder)
{
    RJT translation(QCoreApplication::instance());
    LoadTranslation(translation);
    QMessageBox::information(
        nullptr, kProgramName,
        RJT::tr("Solvanta tourne deja depuis le dossier du programme %1, dans une autre session ou pour un "
                "autre utilisateur. Une seule copie du programme peut utiliser ce dossier : fermez l'autre "
                "copie ou installez Solvanta dans un dossier a vous.")
            .arg(folder));
}

void C_RJProgramParts::ShowProgramFolderProblem(const QString& folder, const QStringList& unreadable,
                                                const QStringList& unwritable, bool ending)
{
    RJT translation(QCoreApplication::instance());
    LoadTranslation(translation);
    QString text;
    // Both values go through one arg() call, so a "%2" inside the folder name is not taken for a
    // placeholder.
    if (!unreadable.isEmpty())
        text = RJT::tr("Le dossier du programme %1 n'est pas lisible pour cet utilisateur : %2.")
                   .arg(folder, unreadable.join(QStringLiteral(", ")));
    if (!unwritable.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n"))
                + RJT::tr("Le dossier du programme %1 n'est pas accessible en ecriture pour cet utilisateur : %2.")
                      .arg(folder, unwritable.join(QStringLiteral(", ")));
    text += QStringLiteral("\n\n")
            + (ending ? RJT::tr("Solvanta ne peut pas demarrer. Installez-le dans un dossier qui appartient a cet "
                                "utilisateur, ou donnez-lui ces droits.")
                      : RJT::tr("Solvanta continue, mais ce qu'il doit y ecrire (journal, reglages, fichiers de "
                                "travail) peut echouer. Installez-le dans un dossier qui appartient a cet "
                                "utilisateur, ou donnez-lui ces droits."));
    if (ending) {
        QMessageBox::critical(nullptr, kProgramName, text);
        return;
    }
    // show() returns at once, so the box lives on the heap and deletes itself when closed. Its
    // text is already translated when the local translation goes. With no window yet the parent is
    // null and the box stands alone.
    auto* notice = new QMessageBox(QMessageBox::Warning, kProgramName, text, QMessageBox::Ok, m_gui);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->show();
}
