/*
 * Shows two rows of caption, icon and value next to a progress bar, and turns two stored sizes
 * into a sentence and a percentage. Init builds the widgets and calls Translate, which fills the
 * captions but leaves the space value empty until Refresh reads the settings. The value of the
 * second row is not written here; other code reaches its label through the accessor.
 */
#include "gui/pages/PanHomeFreeSpace.h"

#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/BackLook.h"
#include "gui/Translator.h"
#include "gui/kit/Label.h"

#include <QProgressBar>

#include <algorithm>

namespace {

constexpr int kStorageIcon = 6;
constexpr int kIconSide = 17;

C_RJLabel* NewLabel(QWidget* parent, int style, const QRect& place)
{
    auto* label = new C_RJLabel(GetBackGUI()->GetTextStyle(style), parent);
    label->setGeometry(place);
    return label;
}

C_RJLabel* NewIcon(QWidget* parent, const QRect& place)
{
    auto* label = new C_RJLabel(parent);
    label->setGeometry(place);
    const QIcon icon = GetBackGUI()->GetLook()->ConfigurationIcons().value(kStorageIcon);
    // QIcon::pixmap may return a smaller picture than asked for; the scaling brings it to 17 x 17,
    // even if that changes its proportions.
    label->setPixmap(icon.pixmap(kIconSide, kIconSide)
                         .scaled(kIconSide, kIconSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return label;
}

} // namespace

bool C_Panel_Content_PanHome_FreeSpacePan_QUELTA::Init()
{
    SetTitle(QString());
    m_spaceCaption = NewLabel(this, 0, QRect(18, 10, 125, 16));
    m_spaceIcon = NewIcon(this, QRect(30, 25, 20, 20));
    m_spaceValue = NewLabel(this, 8, QRect(50, 25, 430, 20));
    m_operationCaption = NewLabel(this, 0, QRect(18, 50, 125, 16));
    m_operationIcon = NewIcon(this, QRect(30, 65, 20, 20));
    // Written from the journals: shown as text, never as markup.
    m_operationValue = NewLabel(this, 8, QRect(50, 65, 430, 20));
    m_operationValue->setTextFormat(Qt::PlainText);
    m_gauge = new QProgressBar(this);
    m_gauge->setGeometry(150, 10, 300, 15);
    m_gauge->setMaximum(100);
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanHome_FreeSpacePan_QUELTA::Shut()
{
    delete m_gauge;
    m_gauge = nullptr;
    // The list holds the addresses of the members, so the loop can null the members themselves and
    // not copies of them.
    for (C_RJLabel** label : {&m_operationIcon, &m_spaceIcon, &m_operationValue, &m_operationCaption,
                              &m_spaceValue, &m_spaceCaption}) {
        delete *label;
        *label = nullptr;
    }
    return true;
}

void C_Panel_Content_PanHome_FreeSpacePan_QUELTA::Translate()
{
    m_spaceCaption->setText(RJT::tr("Espace de stockage : "));
    m_operationCaption->setText(RJT::tr("Derniere operation : "));
    // The old sentence is in the former language, and the figures to rebuild it are read in
    // Refresh.
    m_spaceValue->clear();
}

bool C_Panel_Content_PanHome_FreeSpacePan_QUELTA::Refresh()
{
    C_RJConfigFile& store = GetBackGUI()->GetCoreStore();
    const QString usedText = store.Value(QStringLiteral("usedsize"));
    const QString maxText = store.Value(QStringLiteral("maxsize"));
    if (!IsInteger(usedText) || !IsInteger(maxText))
        return false;
    const qint64 used = StringToInt64(usedText);
    const qint64 maximum = StringToInt64(maxText);
    if (maximum <= 0) {
        m_spaceValue->setText(RJT::tr("Vous disposez d'un espace de stockage illimite"));
        // Without a limit there is no ratio to show; returning here also keeps a zero maximum out
        // of the division below.
        m_gauge->hide();
        return true;
    }
    // More used than allowed leaves nothing, and a full gauge.
    const qint64 left = std::max<qint64>(0, maximum - used);
    m_spaceValue->setText(RJT::tr("Il vous reste") + QLatin1Char(' ')
                          + FormatByteSize(left, GetBackGUI()->GetDisplayLabels()) + QLatin1Char(' ')
                          + RJT::tr("pour vos prochaines sauvegardes"));
    // With 30 used of 120 the gauge stands at 25; 150 of 120 gives 125, cut to 100. The conversion
    // to int drops the fraction, so 99.9 shows as 99.
    m_gauge->setValue(int(std::clamp(double(used) / double(maximum) * 100.0, 0.0, 100.0)));
    m_gauge->show();
    return true;
}
