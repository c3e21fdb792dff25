/*
 * Shows the support contact details in one rich-text label. Translate asks SupportText for the
 * whole text again at each call, and Init uses it for the first display once the label exists.
 */
#include "gui/pages/PanHomeInfo.h"

#include "gui/BackGUI.h"
#include "gui/Translator.h"
#include "gui/kit/Label.h"

#include <solvanta_build_settings.h>

QString SupportText()
{
    // The two build constants are escaped because the label reads markup: an "&" or "<" in them
    // must appear as a character. The translated parts are left as they are, so their line breaks
    // work.
    return RJT::tr("Notre support technique reste a votre disposition pour repondre a vos questions et resoudre "
                   "vos problemes eventuels.<br><br><br>Vous pouvez le contacter par courriel ")
           + QStringLiteral(SOLVANTA_SUPPORT_EMAIL).toHtmlEscaped() + RJT::tr(" ou par telephone au ")
           + QStringLiteral(SOLVANTA_SUPPORT_PHONE).toHtmlEscaped()
           + RJT::tr(" du lundi au vendredi, de 9h a 12h30 et de 14h a 18h");
}

bool C_Panel_Content_PanHome_MenuPan_Info_QUELTA::Init()
{
    m_text = new C_RJLabel(GetBackGUI()->GetTextStyle(0), this);
    m_text->setTextFormat(Qt::RichText);
    m_text->setWordWrap(true);
    m_text->setGeometry(10, 10, 230, 166);
    SetTitleStyle(GetBackGUI()->GetTextStyle(11));
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanHome_MenuPan_Info_QUELTA::Shut()
{
    delete m_text;
    m_text = nullptr;
    return true;
}

void C_Panel_Content_PanHome_MenuPan_Info_QUELTA::Translate()
{
    SetTitle(RJT::tr("Support Technique"));
    m_text->setText(SupportText());
}
