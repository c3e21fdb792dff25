// PopupDemo: the GUI's popups in the program's style and translation, for a
// capture under a virtual X screen: an information box counting down, three
// notices risen at the bottom right and the report dialog. Ends after the
// seconds given as its one argument.

#include "gui/kit/MessageBox.h"
#include "gui/ProgramSkin.h"
#include "gui/RaiseBox.h"
#include "gui/ReportDialog.h"
#include "gui/Translator.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    // Qt reads this attribute when the application object is made, so it must be set before that.
    // It keeps the desktop's fonts and colours out of the captured popups.
    QGuiApplication::setDesktopSettingsAware(false);
    QApplication app(argc, argv);
    RegisterSkinResource();
    const C_RJTextStyles styles = ProgramTextStyles();
    bool loaded = false;
    InstallProgramStyle(styles.data(), QStringLiteral(":/Data/"), &loaded);
    RJT translator(&app);
    // loaded stands last in the condition so that the translation is loaded and installed even
    // when the style failed.
    loaded = translator.Load(0, QStringLiteral(":/translation.qm")) && translator.Install(0) && loaded;

    QWidget owner;
    // The size, speeds, count, background and owner are all set before CreatePool(), and the
    // notices are shown only after it. The pool of 5 has room for the three notices.
    C_RJRaiseBox::SetSize(147, 79);
    C_RJRaiseBox::SetSpeeds(79, 147);
    C_RJRaiseBox::SetDuration(600000);
    C_RJRaiseBox::SetCount(5);
    bool ok = false;
    C_RJRaiseBox::SetBackground(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("syspop.bmp"), &ok), 7, 7, 7, 7);
    loaded = ok && loaded;
    C_RJRaiseBox::SetOwner(&owner);
    C_RJRaiseBox::CreatePool();
    for (const char* notice : {"Sauvegarde terminée", "Connexion rétablie", "Mise à jour disponible"})
        C_RJRaiseBox::Show(QString::fromUtf8(notice));

    C_RJReportDialog* report = new C_RJReportDialog(
        RJT::tr("Ces informations seront uniquement utilisees pour corriger et ameliorer l'application"),
        QStringLiteral("Envoi du journal"), QStringLiteral("Test de crash"),
        RJT::tr("envoi le journal d'activite de l'application"),
        RJT::tr("provoque un crash de l'application et demande l'envoi d'un journal"), QString(), &owner);
    report->SetUrl(QString());
    report->move(20, 20);

    C_RJMessageBox box(200, 20);
    box.SetBackground(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("img_popup.bmp"), &ok), 7, 7, 7, 7);
    loaded = ok && loaded;
    box.SetCountdown(true, RJT::tr("Fermeture dans") + QLatin1Char(' '), 30);
    box.AddButton(RJT::tr("Ok"), 40);
    box.SetText(RJT::tr("Votre selection de donnees est vide !"), I_RJMessageBox::INFORMATION);
    // exec() does not return until the box closes, so it is started from the main event loop. The
    // box lives on main's stack, which lasts until app.exec() has returned.
    QTimer::singleShot(0, &box, [&box] { box.exec(); });

    // The argument is in seconds, so 5 becomes 5000 ms. Text that is not a number counts as 0 and
    // ends the program at once; without an argument no end is scheduled.
    if (argc > 1)
        QTimer::singleShot(QString::fromLocal8Bit(argv[1]).toInt() * 1000, &app, &QApplication::quit);
    // The exit code is 0 only if the loop ended normally and the style, translation and both
    // backgrounds loaded, so a script can tell a capture with missing parts from a good one.
    return app.exec() == 0 && loaded ? 0 : 1;
}
