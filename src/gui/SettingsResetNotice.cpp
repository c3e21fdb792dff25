/*
 * Builds one message from up to two unreadable settings files and shows it at most once.
 * SetCoreKeptAside must come before ShowOnce, because the first ShowOnce uses up the notice even
 * when there is nothing to tell.
 */
#include "gui/SettingsResetNotice.h"

#include "gui/Behavior.h"
#include "gui/Translator.h"
#include "gui/kit/IMessageBox.h"

#include <QStringList>

QString C_RJSettingsResetNotice::Text(const QString& guiKeptAside) const
{
    // Only what the user set on the configuration page and the service cannot
    // give back: the rest comes again from the service or is chosen anew each time.
    QStringList settings;
    QStringList files;
    // A path that is not empty is the sign that its file was reset; it adds both the settings to
    // name and the place where the file was kept.
    if (!m_coreKeptAside.isEmpty()) {
        settings << RJT::tr("proxy") << RJT::tr("dossier temporaire");
        files << m_coreKeptAside;
    }
    if (!guiKeptAside.isEmpty()) {
        settings << RJT::tr("mot de passe de la configuration") << RJT::tr("options de selection")
                 << RJT::tr("lancement au demarrage de l'ordinateur");
        files << guiKeptAside;
    }
    if (files.isEmpty())
        return QString();
    // Carries its own line end, so that an empty value leaves no blank line in the message.
    QString account;
    if (m_accountLost)
        account = RJT::tr(
                      "Votre compte n'a pas pu etre relu : il doit etre a nouveau associe a cet ordinateur. Le "
                      "programme le redemande au service comme lors de son installation ; d'ici la, aucune "
                      "sauvegarde ni restauration n'est possible.")
                  + QLatin1Char('\n');
    const QString kept = files.size() == 1 ? RJT::tr("Le fichier illisible a ete conserve sous :")
                                           : RJT::tr("Les fichiers illisibles ont ete conserves sous :");
    // The arg call applies to the first sentence alone, before the rest is joined on, so a "%1"
    // inside a file path is left as it is. If just the GUI's file was reset, the list names its
    // three settings and one path follows.
    return RJT::tr("Vos reglages locaux etaient illisibles et ont ete reinitialises : %1.")
               .arg(settings.join(QStringLiteral(", ")))
           + QLatin1Char('\n') + RJT::tr("Veuillez les definir a nouveau dans l'onglet CONFIGURATION.")
           + QLatin1Char('\n') + account + kept + QLatin1Char('\n') + files.join(QLatin1Char('\n'));
}

void C_RJSettingsResetNotice::ShowOnce(C_RJBehavior& behavior, const QString& guiKeptAside)
{
    if (m_done)
        return;
    // Set before the text is built, so an empty text also counts as the one showing.
    m_done = true;
    const QString text = Text(guiKeptAside);
    if (!text.isEmpty())
        (void)behavior.AskQuestion("SettingsReset", {{QT_TRANSLATE_NOOP("RJT", "Ok"), 40}}, text,
                                   I_RJMessageBox::WARNING);
}
