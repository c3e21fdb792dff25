/*
 * Supplies the building blocks the configuration forms share: title styles, the validate button,
 * pane placement, small widget factories and reads of the two settings stores. Styles, skins and
 * stores all come from GetBackGUI(), so that object must be ready before most of these are called.
 * The factories parent each widget to the panel they are given and return it for the caller to
 * keep.
 */
#include "gui/pages/PanConfigFrame.h"

#include "base/Translator.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"

#include <QCheckBox>
#include <QLineEdit>

void SetConfigFormTitleStyle(C_RJPanel* form)
{
    form->SetTitleStyle(GetBackGUI()->GetTextStyle(13));
}

C_RJButton* InitConfigForm(C_RJPanel* form)
{
    SetConfigFormTitleStyle(form);
    // The empty text serves to set the offset; the wording comes from the form's Translate.
    form->SetTitle(QString(), kConfigFormTitleOffset);
    return NewConfigFormButton(form);
}

QString CoreSetting(const char* key)
{
    return GetBackGUI()->GetCoreStore().Get(QLatin1String(key));
}

QString GuiSetting(const char* key)
{
    return GetBackGUI()->GetGuiStore().Get(QLatin1String(key));
}

C_RJButton* NewConfigFormButton(QWidget* form)
{
    auto* button = new C_RJButton(RJT::tr("Valider"), form);
    button->setGeometry(201, 408, 80, 21);
    return button;
}

void PlaceConfigPane(C_RJPanel* form, C_RJPanel* pane, int x, int y, int w, int h)
{
    // Panes are created without a parent and attached here, so the geometry below is relative to
    // the form.
    form->AddChild(pane);
    GetBackGUI()->GetLook()->SetSkinBackground(pane, SKIN_PANEL_SMALL);
    pane->SetGeometry(x, y, w, h);
}

void SetConfigPaneTitleStyle(C_RJPanel* pane)
{
    pane->SetTitleStyle(GetBackGUI()->GetTextStyle(11));
}

C_RJLabel* NewConfigLabel(QWidget* parent, int x, int y, int w, int h)
{
    auto* label = new C_RJLabel(GetBackGUI()->GetTextStyle(12), parent);
    label->setGeometry(x, y, w, h);
    return label;
}

QCheckBox* NewConfigBox(QWidget* parent, int x, int y, int w, int h)
{
    auto* box = new QCheckBox(parent);
    box->setGeometry(x, y, w, h);
    return box;
}

QLineEdit* NewConfigField(QWidget* parent, int x, int y, int w, int h, bool password)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(x, y, w, h);
    if (password)
        field->setEchoMode(QLineEdit::Password);
    return field;
}
