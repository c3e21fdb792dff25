/*
 * Builds the header band and fills it from the core's settings. The base class makes the logo and
 * close labels with placeholder texts; the derived Init runs it first, then swaps in pictures and
 * adds the account, help and backup labels. Refresh can be called once Init has made those labels,
 * and again whenever the settings change. Shut takes the labels down in the reverse order, derived
 * ones first.
 */
#include "gui/PanelHeader.h"

#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Behavior.h"
#include "gui/kit/Label.h"
#include "gui/kit/StyleCrypt.h"
#include "gui/Translator.h"

namespace {

// Markup put around the account number, whose label is therefore rich text, unlike the backup
// labels.
const QString kAccountColour = QStringLiteral("<font color=\"#FB8104\">");
const QString kAccountEnd = QStringLiteral("</font>");

C_RJLabel* NewStyledLabel(QWidget* parent, int style)
{
    return new C_RJLabel(GetBackGUI()->GetTextStyle(style), parent);
}

// The texts of the settings arrive from the service or the disk.
C_RJLabel* NewPlainLabel(QWidget* parent)
{
    C_RJLabel* label = NewStyledLabel(parent, 0);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

bool C_Panel_Header::Init()
{
    SetTitle(QString());
    m_logoLabel = new C_RJLabel(QStringLiteral("LogoTitle"), this);
    m_closeLabel = new C_RJLabel(QStringLiteral("x"), this);
    m_logoLabel->setGeometry(9, 5, 161, 30);
    m_closeLabel->setGeometry(729, 5, 11, 11);
    show();
    return true;
}

bool C_Panel_Header::Shut()
{
    delete m_closeLabel;
    m_closeLabel = nullptr;
    delete m_logoLabel;
    m_logoLabel = nullptr;
    return true;
}

bool C_Panel_Header_QUELTA::Init()
{
    // Has to come first: the code below reuses m_logoLabel and m_closeLabel, which are null until
    // the base creates them.
    C_Panel_Header::Init();
    const C_RJBackLook* look = GetBackGUI()->GetLook();
    resize(760, 47);
    look->SetSkinBackground(this, SKIN_PANEL_HEADER);
    SetTitle(QString());

    m_accountLabel = new C_RJLabel(kAccountColour + kAccountEnd, GetBackGUI()->GetTextStyle(0), this);
    m_helpLabel = NewStyledLabel(this, 0);
    m_lastBackupLabel = NewPlainLabel(this);
    m_lastBackupIcon = new C_RJLabel(this);
    m_nextBackupLabel = NewPlainLabel(this);
    m_nextBackupIcon = new C_RJLabel(this);

    bool logoLoaded = false;
    // Drops the placeholder text before the picture takes its place.
    m_logoLabel->clear();
    m_logoLabel->setPixmap(C_RJStyleCrypt::LoadFromCryptData(QStringLiteral("Logo.png"), &logoLoaded));
    m_logoLabel->setGeometry(9, 5, 200, 39);
    m_closeLabel->setGeometry(729, 5, 11, 11);
    m_closeLabel->setPixmap(look->SkinPicture(SKIN_CLOSE));

    m_accountLabel->setTextFormat(Qt::RichText);
    m_accountLabel->setGeometry(456, 8, 132, 10);

    m_helpLabel->setTextColor(QColor(160, 160, 160));
    m_helpLabel->setText(RJT::tr("Aide ?"));
    // Worked out once, here; Refresh leaves this tooltip as it is.
    m_helpLabel->setToolTip(LastSeenToolTip(GetBackGUI()->GetCoreStore()));
    m_helpLabel->setGeometry(674, 6, 36, 12);
    m_helpLabel->setCursor(Qt::PointingHandCursor);

    m_lastBackupLabel->setGeometry(475, 30, 99, 12);
    m_lastBackupIcon->setGeometry(455, 27, 17, 17);
    m_lastBackupIcon->setPixmap(look->ConfigurationIcons().value(5).pixmap(17, 17));
    m_nextBackupLabel->setGeometry(650, 30, 99, 12);
    m_nextBackupIcon->setGeometry(628, 27, 17, 17);
    m_nextBackupIcon->setPixmap(look->ConfigurationIcons().value(6).pixmap(17, 17));

    // The icons stay hidden until the first Refresh has texts to put beside them.
    m_lastBackupIcon->hide();
    m_nextBackupIcon->hide();
    // Reported only at the end: a logo that fails to load still leaves a complete header.
    return logoLoaded;
}

void C_Panel_Header_QUELTA::Refresh()
{
    const C_RJConfigFile& store = GetBackGUI()->GetCoreStore();
    m_lastBackupLabel->setText(store.Get(QStringLiteral("last_backup")));
    const QString next = store.Get(QStringLiteral("next_backup"));
    // With no next backup stored, the label says so instead of staying blank.
    m_nextBackupLabel->setText(next.isEmpty() ? RJT::tr("Non planifiee") : next);
    // Escaping keeps the stored value from being read as markup in the rich text label: "A<1" goes
    // in as "A&lt;1" and shows as "A<1".
    m_accountLabel->setText(kAccountColour + store.Get(QStringLiteral("serial")).toHtmlEscaped() + kAccountEnd);
    m_lastBackupIcon->show();
    m_nextBackupIcon->show();
}

bool C_Panel_Header_QUELTA::Shut()
{
    // The list holds the addresses of the members, so the loop can null the members and not just
    // copies of them.
    for (C_RJLabel** label : {&m_nextBackupIcon, &m_nextBackupLabel, &m_lastBackupIcon, &m_lastBackupLabel,
                              &m_helpLabel, &m_accountLabel}) {
        delete *label;
        *label = nullptr;
    }
    return C_Panel_Header::Shut();
}
