/*
 * Fills a window of fixed size with the kit's widgets and the skinned Qt widgets, in states set by
 * code instead of by a user. The constructor installs the application style first; the four Add
 * methods then build one area each and draw on the same text styles. Hover is faked in two ways:
 * the fading buttons get an enter event and a step of the fake clock, the tabs and folder buttons
 * the under-mouse attribute. All of it must be built before the window is shown, because child
 * widgets added to a visible window stay hidden until shown themselves.
 */
#include "KitWindow.h"

#include "gui/kit/AnimatedLabel.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/Panel.h"
#include "gui/kit/ProgressBox.h"
#include "gui/kit/SkinButtons.h"
#include "gui/kit/TimeEdit.h"
#include "support/FakeClock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>

namespace {

// The result of the load stays in the local flag, so SkinLoaded() speaks for the installation of
// the style and not for the pictures fetched here.
QPixmap Skin(const char* name)
{
    bool ok = false;
    return C_RJStyleCrypt::LoadFromCryptData(QString::fromLatin1(name), &ok);
}

// The parent comes first, since the coordinates are relative to it and it takes over ownership.
// Returning the widget's own type lets the caller go on with its setters in the same expression.
template <typename W>
W* Place(W* widget, QWidget* parent, int x, int y, int w, int h)
{
    widget->setParent(parent);
    widget->setGeometry(x, y, w, h);
    return widget;
}

C_RJLabel* Caption(QWidget* parent, const QString& text, const TextStyle& style, int x, int y, int w = 300)
{
    return Place(new C_RJLabel(text, style), parent, x, y, w, 16);
}

// Hovers a fading button and lets it fade for the time that gives the level.
void HoverAt(C_RJButton* button, FakeClock& clock, int ms)
{
    // Real pointer moves must not change the level shown.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Starts the fade from 0, which is why each call needs a new button. The whole wait is then
    // applied by one fade() call: split into two of 100 ms, 200 ms would stop at 254.
    QCoreApplication::sendEvent(button, &enter);
    clock.Advance(ms);
    button->fade();
}

} // namespace

// The installation receives the text styles and writes the load flag, so both members must be
// initialised before m_style, as their order in the class ensures. With m_style declared first,
// the flag's own initialiser would set it back to false afterwards.
KitWindow::KitWindow(FakeClock& clock)
    : m_style(InstallProgramStyle(m_textStyles.data(), QStringLiteral(":/Data/"), &m_skinLoaded))
{
    setWindowTitle(QStringLiteral("KitDemo"));
    // Nothing here is laid out by Qt: the positions are fixed numbers chosen for this size. The
    // lowest item, the host of the progress box, ends at x = 1000 and y = 742.
    setFixedSize(1010, 750);
    setAutoFillBackground(true);
    AddButtons(clock);
    AddInputs();
    AddTexts();
    AddPanels();
}

void KitWindow::AddButtons(FakeClock& clock)
{
    const TextStyle& heading = m_textStyles[8];
    Caption(this, QStringLiteral("Boutons : repos, survol 128, survol 255"), heading, 10, 8);
    // 0, 101 and 200 ms of fading give the levels 0, 128 and 255. A button
    // still fading takes every later advance of the clock too, so they are
    // hovered from the highest level down: the one at 255 cannot rise
    // further, and the last one advances the clock by nothing.
    const int fadeMs[] = {0, 101, 200};
    for (int i = 2; i >= 0; --i)
        HoverAt(Place(new C_RJButton(QStringLiteral("Calculer")), this, 10 + 100 * i, 28, 90, 25), clock, fadeMs[i]);
    Caption(this, QStringLiteral("enfonce, grise, bouton Qt simple"), heading, 10, 58);
    Place(new C_RJButton(QStringLiteral("Enfonce")), this, 10, 78, 90, 25)->setDown(true);
    Place(new C_RJButton(QStringLiteral("Grise")), this, 110, 78, 90, 25)->setEnabled(false);
    Place(new QPushButton(QStringLiteral("Annuler")), this, 210, 78, 90, 25);

    // Each tab is captioned with its state.
    Caption(this, QStringLiteral("Onglets"), heading, 10, 110);
    const char* captions[] = {"CLAIR", "COCHE", "SURVOL", "APPUI", "COCHE GRISE", "GRISE"};
    // Three tabs to a row: number 4 stands in column 1 of row 1, at x = 115 and y = 156, and is
    // both checked and disabled.
    for (int i = 0; i < 6; ++i) {
        auto* tab = Place(new C_RJTabButton(QString::fromLatin1(captions[i])), this, 10 + 105 * (i % 3),
                          130 + 26 * (i / 3), 98, 21);
        // Has to come before setChecked, which Qt ignores on a button that is not checkable.
        tab->setCheckable(true);
        tab->setChecked(i == 1 || i == 4);
        // Makes underMouse() answer true without a pointer over the tab.
        tab->setAttribute(Qt::WA_UnderMouse, i == 2);
        tab->setDown(i == 3);
        tab->setEnabled(i < 4);
    }

    Caption(this, QStringLiteral("Dossier : normal, survole, grise"), heading, 10, 184);
    for (int i = 0; i < 3; ++i) {
        auto* folder = Place(new C_RJOpenFileDialogButton, this, 10 + 25 * i, 204, 17, 18);
        folder->setAttribute(Qt::WA_UnderMouse, i == 1);
        folder->setEnabled(i != 2);
    }

    Caption(this, QStringLiteral("Cases et boutons radio"), heading, 10, 230);
    const Qt::CheckState states[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
    const char* checkCaptions[] = {"Fichiers caches", "Afficher les fichiers", "En partie"};
    // The remainder picks the caption and the state, the quotient the column, so the right column
    // repeats the left one disabled. Number 4 is the checked box again, greyed, at x = 170 and y =
    // 270.
    for (int i = 0; i < 6; ++i) {
        auto* check = Place(new QCheckBox(QString::fromLatin1(checkCaptions[i % 3])), this, 10 + 160 * (i / 3),
                            250 + 20 * (i % 3), 150, 18);
        check->setTristate(true);
        check->setCheckState(states[i % 3]);
        check->setEnabled(i < 3);
    }
    for (int i = 0; i < 4; ++i) {
        // Each radio button in a group of its own, so two can be on.
        auto* group = Place(new QWidget, this, 10 + 80 * i, 312, 78, 18);
        auto* radio = Place(new QRadioButton(i % 2 ? QStringLiteral("Oui") : QStringLiteral("Non"), group), group, 0,
                            0, 78, 18);
        radio->setChecked(i % 2);
        radio->setEnabled(i < 2);
    }
}

void KitWindow::AddInputs()
{
    const TextStyle& heading = m_textStyles[8];
    const int x = 345;
    Caption(this, QStringLiteral("Saisie, listes, heures"), heading, x, 8);
    Place(new QLineEdit(QStringLiteral("/home/marie")), this, x, 28, 150, 20);
    Place(new QLineEdit(QStringLiteral("grise")), this, x + 160, 28, 120, 20)->setEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto* combo = Place(new QComboBox, this, x + 100 * i, 56, 95, 20);
        combo->addItems({QStringLiteral("Lundi"), QStringLiteral("Mardi")});
        combo->setEditable(i == 2);
        combo->setEnabled(i != 1);
    }
    for (int i = 0; i < 2; ++i) {
        auto* time = Place(new C_RJTavelTimeEdit, this, x + 70 * i, 84, 60, 20);
        time->setDisplayFormat(QStringLiteral("hh:mm"));
        time->setTime(QTime(21, 30));
        time->setEnabled(i == 0);
    }
    Place(new QSpinBox, this, x + 140, 84, 60, 20)->setValue(3);

    Caption(this, QStringLiteral("Progression : 0, 60 %, 100 %, grise"), heading, x, 112);
    // The fourth bar repeats 60 because it is the disabled one, and its filled part should be
    // visible too.
    const int values[] = {0, 60, 100, 60};
    for (int i = 0; i < 4; ++i) {
        auto* bar = Place(new QProgressBar, this, x + 160 * (i % 2), 132 + 18 * (i / 2), 150, 12);
        bar->setTextVisible(false);
        bar->setValue(values[i]);
        bar->setEnabled(i < 3);
    }

    Caption(this, QStringLiteral("Barres de defilement, en-tete"), heading, x, 172);
    for (int i = 0; i < 2; ++i) {
        auto* horizontal = Place(new QScrollBar(Qt::Horizontal), this, x, 192 + 24 * i, 200, 18);
        horizontal->setRange(0, 100);
        // The page step sets the length of the slider: 30 out of 100 + 30, a little under a
        // quarter of the groove. The vertical bars use 40 out of 140.
        horizontal->setPageStep(30);
        horizontal->setValue(25);
        horizontal->setEnabled(i == 0);
        auto* vertical = Place(new QScrollBar(Qt::Vertical), this, x + 210 + 24 * i, 192, 18, 130);
        vertical->setRange(0, 100);
        vertical->setPageStep(40);
        vertical->setValue(60);
        vertical->setEnabled(i == 0);
    }
    auto* tree = Place(new QTreeWidget, this, x, 240, 200, 82);
    tree->setHeaderLabels({QStringLiteral("Nom"), QStringLiteral("Taille")});
    tree->header()->resizeSection(0, 120);
    // An item built with the tree as its parent adds itself to it and is owned by it, so the
    // pointer need not be kept.
    for (const char* row : {"Bureau", "Mes documents", "Favoris"})
        new QTreeWidgetItem(tree, {QString::fromLatin1(row), QStringLiteral("12 Ko")});
}

void KitWindow::AddTexts()
{
    const int x = 670;
    auto* pane = Place(new C_RJPanel, this, x, 8, 330, 338);
    pane->SetBackground(Skin("img_panel_small.bmp"), 22, 22, 22, 22);
    pane->SetTitleStyle(m_textStyles[11]);
    pane->SetTitle(QStringLiteral("Styles de texte 0 a 15"));
    // Two columns of eight: style 11 falls in column 1, row 3, so its dark panel is at (168, 92)
    // and its caption 6 pixels further right and 2 lower. The panel has to be made before the
    // caption, since later siblings are drawn on top.
    for (int i = 0; i < kProgramTextStyleCount; ++i) {
        // Styles 5 and 11 are light: they stand on the dark notice picture.
        if (i == 5 || i == 11) {
            auto* dark = Place(new C_RJPanel, pane, 8 + 160 * (i / 8), 26 + 22 * (i % 8), 156, 20);
            dark->SetBackground(Skin("syspop.bmp"), 7, 7, 7, 7);
        }
        Caption(pane, QStringLiteral("%1 Texte d'exemple").arg(i), m_textStyles[size_t(i)], 14 + 160 * (i / 8),
                28 + 22 * (i % 8), 150);
    }
    Caption(pane, QStringLiteral("Animation : images 0 a 7"), m_textStyles[1], 14, 210);
    const QPixmap strip = Skin("animlogo.png");
    for (int i = 0; i < 8; ++i) {
        auto* frame = Place(new C_RJAnimatedLabel, pane, 14 + 24 * i, 232, 16, 16);
        frame->LoadFrames(strip, 16);
        // First and last frame are the same and the delay is 0, so Play shows a still picture
        // without a timer, and every capture of the window shows the same frame.
        frame->AddAnimation(0, i, i, 0);
        frame->Play(0);
    }
    auto* idle = Place(new C_RJAnimatedLabel, pane, 14 + 24 * 8, 232, 16, 16);
    idle->Play(0);   // no frames: the white square
}

void KitWindow::AddPanels()
{
    const TextStyle& heading = m_textStyles[8];
    Caption(this, QStringLiteral("Fonds des panneaux (bordures gauche, droite, haut, bas)"), heading, 10, 352, 500);
    // The four numbers follow the order in the heading (left, right, top, bottom), which is also
    // the order SetBackground gets them in.
    const struct {
        const char* name;
        int left, right, top, bottom;
        QRect rect;
    } panels[] = {
        {"img_panel_main.bmp", 1, 1, 1, 1, {10, 372, 190, 140}},
        {"img_panel_header.bmp", 1, 1, 1, 1, {210, 372, 300, 47}},
        {"img_tab.bmp", 10, 10, 1, 1, {210, 425, 300, 33}},
        {"img_panel_footer.bmp", 3, 3, 3, 3, {210, 464, 300, 48}},
        {"img_panel_content.bmp", 12, 12, 2, 2, {520, 372, 200, 140}},
        {"img_panel_filter.bmp", 1, 1, 1, 1, {730, 372, 140, 140}},
        {"empty.bmp", 0, 0, 0, 0, {880, 372, 120, 140}},
        {"img_popup.bmp", 7, 7, 7, 7, {10, 522, 260, 120}},
        {"syspop.bmp", 7, 7, 7, 7, {280, 522, 147, 79}},
        {"img_panel_small.bmp", 22, 22, 22, 22, {437, 522, 200, 120}},
    };
    for (const auto& p : panels) {
        auto* panel = Place(new C_RJPanel, this, p.rect.x(), p.rect.y(), p.rect.width(), p.rect.height());
        panel->SetBackground(Skin(p.name), p.left, p.right, p.top, p.bottom);
        // The names are plain char pointers, and == on those would compare addresses, hence the
        // QByteArray. The two dark pictures get the light style 11 for their titles, the others
        // style 1.
        const bool dark = QByteArray(p.name) == "syspop.bmp" || QByteArray(p.name) == "img_panel_small.bmp";
        panel->SetTitleStyle(m_textStyles[dark ? 11 : 1]);
        panel->SetTitle(QString::fromLatin1(p.name));
    }
    // Lies on the syspop.bmp panel, 15 pixels in from its left and right edges. It is a child of
    // the window and not of that panel, so it must be made after the loop to be drawn on top.
    auto* notice = Place(new C_RJLabel(QStringLiteral("Sauvegarde terminee"), m_textStyles[5]), this, 295, 555, 117, 39);
    notice->setWordWrap(true);

    // The progress box as the trees show it: over a widget, centred.
    auto* host = Place(new QWidget, this, 650, 522, 350, 220);
    auto* box = new C_RJProgressBox(host);
    // Needs the installed style for its picture. Build also gives the box the size of 241 x 178
    // from which ShowOver centres it: in the 350 x 220 host it lands at (175 - 120, 110 - 89),
    // that is (55, 21).
    box->Build(*m_style->SkinPixmap(C_RJStyle::ProgressBoxPicture), m_textStyles[0]);
    box->SetBackground(Skin("img_panel_progress.bmp"), 7, 7, 7, 7);
    box->SetText(QStringLiteral("Arborescence en cours de construction"));
    box->ShowOver(host);
    box->Bar()->setValue(40);   // SetValue would leave the host, hidden until the window shows
}
