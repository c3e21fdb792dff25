/*
 * Builds the content of the main window, shows figures and settings in it, and takes it down
 * again. Init loads the skin pictures first, because the boxes and panels take them as
 * backgrounds, then the icons, then lets the panels build themselves. From then on the status and
 * progress calls go to the footer display, while the summary and refresh methods read the core's
 * store and the GUI's store and write into the pages. The main panel's pointer doubles as the sign
 * that there is something to shut: it is null before Init and again after Shut. Shut releases
 * things in the reverse sense, users before what they use.
 */
#include "gui/BackLook.h"

#include "base/Log.h"
#include "base/Shortcuts.h"
#include "base/Utils.h"
#include "gui/pages/PanAdvancedSelection.h"
#include "gui/BackGUI.h"
#include "gui/Behavior.h"
#include "gui/BehaviorSave.h"
#include "gui/FooterDisplay.h"
#include "gui/PanelFooter.h"
#include "gui/PanelHeader.h"
#include "gui/PanelMain.h"
#include "gui/RaiseBox.h"
#include "gui/Translator.h"
#include "gui/kit/IconCache.h"
#include "gui/kit/Label.h"
#include "gui/kit/MessageBox.h"
#include "gui/kit/ProgressBox.h"
#include "gui/kit/StyleCrypt.h"
#include "gui/pages/PanConfig.h"
#include "gui/pages/PanConfigForms.h"
#include "gui/pages/PanConfigGeneral.h"
#include "gui/pages/PanHome.h"
#include "gui/pages/PanHomeFreeSpace.h"
#include "gui/pages/PanHomeHtml.h"
#include "gui/pages/PanRestore.h"
#include "gui/pages/PanSave.h"
#include "gui/pages/PanSaveMenu.h"
#include "gui/trees/BackTree.h"
#include "gui/trees/JournalSummary.h"

#include <QMouseEvent>

namespace {

const QString kInitLine = QStringLiteral("C_RJBackLook::Init() > ");
const QString kShutLine = QStringLiteral("C_RJBackLook::Shut() > ");

struct S_SkinFile {
    // The slot in m_skin and m_borders, so the order of the table is free and need not follow the
    // enum.
    E_RJSkinPicture which;
    const char* name;
    // Given as left, right, top, bottom: {12, 12, 2, 2} keeps 12 pixels at the left and right and
    // 2 at the top and bottom.
    S_RJBorders borders;
};

// In the order they are read; the close picture has no borders.
const S_SkinFile kSkinFiles[] = {
    {SKIN_CLOSE, "close.png", {}},
    {SKIN_POPUP, "img_popup.bmp", {7, 7, 7, 7}},
    {SKIN_SYSPOP, "syspop.bmp", {1, 1, 1, 1}},
    {SKIN_PANEL_HEADER, "img_panel_header.bmp", {1, 1, 1, 1}},
    {SKIN_PANEL_FOOTER, "img_panel_footer.bmp", {3, 3, 3, 3}},
    {SKIN_PANEL_CONTENT, "img_panel_content.bmp", {12, 12, 2, 2}},
    {SKIN_PANEL_SMALL, "img_panel_small.bmp", {22, 22, 22, 22}},
    {SKIN_PANEL_MAIN, "img_panel_main.bmp", {1, 1, 1, 1}},
    {SKIN_TAB, "img_tab.bmp", {10, 10, 1, 1}},
    {SKIN_PANEL_PROGRESS, "img_panel_progress.bmp", {7, 7, 7, 7}},
    {SKIN_PANEL_FILTER, "img_panel_filter.bmp", {1, 1, 1, 1}},
    {SKIN_EMPTY, "empty.bmp", {0, 0, 0, 0}},
};

QPixmap Load(const QString& name)
{
    return C_RJStyleCrypt::LoadFromCryptData(name, nullptr);
}

// Tiles of a strip in cutting order: row by row, left to right.
QList<QPixmap> CutTiles(const QPixmap& strip, int columns, int rows, int width, int height)
{
    // A tile's place in the list is row * columns + column. In a strip of 5 columns of 16 by 16
    // pixels, tile 7 is row 1, column 2, cut at x = 32, y = 16.
    QList<QPixmap> tiles;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            tiles << strip.copy(column * width, row * height, width, height);
    }
    return tiles;
}

// Takes the pointer by reference so that the caller's member itself becomes null. A null object is
// harmless to delete and still gets its log line.
template <typename T>
void DeleteLogged(T*& object, const char* name)
{
    delete object;
    object = nullptr;
    LogText(2, kShutLine + QStringLiteral("Delete ") + QLatin1String(name) + QLatin1Char('.'));
}

} // namespace

C_RJBackLook::C_RJBackLook() = default;

// A look destroyed without Shut (a start that never reached the shut) shuts
// itself: the panels are not its Qt children and a panel destroyed keeps its
// children, so only the panels' own shut takes the bands along; a footer left
// alive would tick into this deleted look.
C_RJBackLook::~C_RJBackLook()
{
    Shut();
}

bool C_RJBackLook::Init()
{
    SetTitle(QString());
    window()->setWindowTitle(GetAppName());
    // A placeholder unlike an empty setting: with empty start values, a core that allows no drive
    // and no mail client would look unchanged and the first RefreshSettings would not fill the
    // tree.
    m_lastDrives = QStringLiteral("NoInit");
    m_lastMailers = QStringLiteral("NoInit");
    // Has to come before the boxes and panels, since the progress box is built with a skin picture
    // a few lines below.
    LoadSkinPictures();

    C_RJBackGUI* gui = GetBackGUI();
    m_messageBox = new C_RJMessageBox(200, 20);
    m_mainPanel = new C_Panel_Main;
    m_advancedSelection = new C_Panel_AdvancedSelection;
    m_progressBox = new C_RJProgressBox(this);
    m_progressBox->Build(SkinPicture(SKIN_EMPTY), gui->GetTextStyle(0));
    LogText(2, kInitLine + QStringLiteral("Create Panel Ok."));

    AddChild(m_mainPanel);
    AddChild(m_advancedSelection);
    // The same size as WINDOW_WIDTH and WINDOW_HEIGHT in C_RJBackGUI, written out again here and
    // for the main panel: a change must reach all three places.
    SetGeometry(0, 0, 760, 603);
    C_RJRaiseBox::SetSize(147, 79);
    m_mainPanel->SetGeometry(0, 0, 760, 603);
    m_advancedSelection->SetGeometry(31, 101, 712, 450);

    // The boxes take other borders than their pictures' own.
    m_messageBox->SetBackground(SkinPicture(SKIN_POPUP), 7, 7, 7, 7);
    // The skin table gives this picture borders of 1 and the box uses 7; for the progress picture
    // it is the other way round, 7 in the table and 1 here. That is why SetSkinBackground is not
    // used for them.
    C_RJRaiseBox::SetBackground(SkinPicture(SKIN_SYSPOP), 7, 7, 7, 7);
    m_progressBox->SetBackground(SkinPicture(SKIN_PANEL_PROGRESS), 1, 1, 1, 1);
    SetSkinBackground(m_advancedSelection, SKIN_PANEL_FILTER);
    m_advancedSelection->hide();
    LogText(2, kInitLine + QStringLiteral("Skin Ok."));

    // The position in the list is the check state that the trees ask for. The two lists part after
    // the second entry: "grayed" is state 2 for the selection and state 3 for the filter, so an
    // index from one set must not be used in the other.
    const char* checks[] = {"check/unchecked.png", "check/checked.png", "check/grayed.png",
                            "check/semi_checked.png"};
    const char* filterChecks[] = {"check/unchecked.png", "check/checked.png", "check/Exchecked.png",
                                  "check/grayed.png"};
    // Both lists must have kCheckStates names, as the loop reads that many from each.
    for (int state = 0; state < kCheckStates; ++state) {
        m_selectionChecks[std::size_t(state)] = Load(QLatin1String(checks[state]));
        m_filterChecks[std::size_t(state)] = Load(QLatin1String(filterChecks[state]));
    }

    LoadIcons();
    LogText(2, kInitLine + QStringLiteral("Icons Ok."));
    LetEventsRun();

    // The panels log their own failures; the look is built whole.
    (void)m_mainPanel->Init();
    LetEventsRun();
    (void)m_advancedSelection->Init();
    // SetStatus, ShowProgress and ShowFooterProgress use this object without a check, so they may
    // be called from here until Shut.
    m_footerDisplay = std::make_unique<C_RJFooterDisplay>(m_mainPanel->Footer(), gui->GetDisplayLabels());
    // The callback keeps a pointer to this look, so the footer must not outlive it. FlushFooter
    // checks for the display, which Shut releases before the footer is shut.
    m_mainPanel->Footer()->SetBeforeTick([this] { FlushFooter(); });

    m_messageBox->SetOwner(this);
    m_messageBox->SetDrag(1, 50);
    LogText(2, kInitLine + QStringLiteral("MessageBox Ok."));

    C_RJRaiseBox::SetOwner(this);
    C_RJRaiseBox::SetSpeeds(79, 147);
    C_RJRaiseBox::SetDuration(3000);
    C_RJRaiseBox::SetCount(5);
    C_RJRaiseBox::CreatePool();
    LogText(2, kInitLine + QStringLiteral("RaiseBox Ok."));

    m_progressBox->SetText(RJT::tr("Arborescence en cours de construction"));
    if (QPixmap* picture = gui->GetStyle() ? gui->GetStyle()->GetSkinPixmap(1) : nullptr)
        m_progressBox->SetPicture(*picture);

    // Comes after both panels are initialised, so that their captions exist, and also fills the
    // GUI's size units and drive names.
    Translate();
    show();
    return true;
}

void C_RJBackLook::LoadSkinPictures()
{
    // A new picture needs a row in the table as well as its enum value; without one its slot keeps
    // an empty pixmap and borders of 0.
    for (const S_SkinFile& file : kSkinFiles) {
        m_skin[file.which] = Load(QLatin1String(file.name));
        m_borders[file.which] = file.borders;
    }
}

void C_RJBackLook::LoadIcons()
{
    m_iconCache = std::make_unique<C_RJIconCache>();
    // Gives 25 icons, added in cutting order, so an icon's number follows from its place in the
    // picture.
    for (const QPixmap& tile : CutTiles(Load(QStringLiteral("icones.png")), 5, 5, 16, 16))
        m_iconCache->AddIcon(new QIcon(tile));
    LetEventsRun();
    // One row of 18 tiles, 17 pixels wide: the picture has to be 306 pixels across.
    for (const QPixmap& tile : CutTiles(Load(QStringLiteral("icones_conf.png")), kConfigurationIcons, 1, 17, 17))
        m_configurationIcons << QIcon(tile);
    LetEventsRun();
    for (const QPixmap& tile : CutTiles(Load(QStringLiteral("journaux.png")), kJournalIcons, 1, 16, 12))
        m_journalIcons.push_back(std::make_unique<QIcon>(tile));
}

const QIcon* C_RJBackLook::JournalIcon(int index) const
{
    // The icon stays the look's own: the pointer is good until Shut clears the list, after which
    // the count is 0 and every index gives null.
    return index >= 0 && index < JournalIconCount() ? m_journalIcons[std::size_t(index)].get() : nullptr;
}

S_RJBorders C_RJBackLook::Borders(E_RJSkinPicture which) const
{
    return m_borders.at(which);
}

void C_RJBackLook::SetSkinBackground(C_RJPanel* panel, E_RJSkinPicture which) const
{
    // The checked access throws std::out_of_range for a value such as SKIN_PICTURE_COUNT instead
    // of reading past the arrays.
    const S_RJBorders& b = m_borders.at(which);
    panel->SetBackground(m_skin.at(which), b.left, b.right, b.top, b.bottom);
}

void C_RJBackLook::Translate()
{
    // Assigned into the GUI's existing object, so code that holds a reference to it sees the new
    // words, and done before the panels translate so they can already read them.
    GetBackGUI()->GetDisplayLabels() = TranslatedDisplayLabels();
    if (m_mainPanel)
        m_mainPanel->Translate();
    if (m_advancedSelection)
        m_advancedSelection->Translate();
}

void C_RJBackLook::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // A press at (300, 40) starts a drag, one at (650, 40) or (300, 100) does not. There is no
    // release handler: the flag stands until the next press, and it relies on Qt sending move
    // events only while a button is held, as it does with mouse tracking off.
    m_dragging = at.x() > 0 && at.x() < 600 && at.y() < 100;
    if (m_dragging)
        m_dragOrigin = at;
}

void C_RJBackLook::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer's screen position less the point first pressed gives the window's new corner:
    // pressed at (300, 40) and now at (1000, 500), the window goes to (700, 460). This holds
    // because the look sits at the window's top left corner.
    if (m_dragging)
        window()->move(event->globalPosition().toPoint() - m_dragOrigin);
}

void C_RJBackLook::SetStatus(const QString& first, const QString& second, bool autoClear)
{
    m_footerDisplay->SetStatus(first, second, autoClear);
}

void C_RJBackLook::ShowProgress(const C_RJProgressInfo& info)
{
    m_footerDisplay->ShowProgress(info);
}

void C_RJBackLook::ShowFooterProgress(bool on)
{
    m_footerDisplay->ShowFooterProgress(on);
}

void C_RJBackLook::FlushFooter()
{
    if (m_footerDisplay)
        m_footerDisplay->Flush();
}

// The over-quota line needs a quota: none sent yet ("") and 0 (unlimited)
// are not one.
void C_RJBackLook::ShowCalculation(qint64 size, int files, int mails)
{
    C_RJBackGUI* gui = GetBackGUI();
    const C_RJConfigFile& core = gui->GetCoreStore();
    QString text = RJT::tr("Date") + QStringLiteral(" : ") + CurrentDateTimeText() + QStringLiteral("<br>")
                   + RJT::tr("Fichiers") + QStringLiteral(" : ") + QString::number(files);
    // Without an allowed mail client the line break goes too, and the size follows the file count
    // on the same line.
    if (!core.Get(QStringLiteral("allowed_mailers")).isEmpty())
        text += QStringLiteral(" , ") + RJT::tr("Emails") + QStringLiteral(" : ") + QString::number(mails)
                + QStringLiteral("<br>");
    text += QStringLiteral("  ") + RJT::tr("Taille") + QStringLiteral(" : ")
            + FormatByteSize(size, gui->GetDisplayLabels());
    const qint64 quota = StringToInt64(core.Get(QStringLiteral("maxsize")));
    // Reaching the quota exactly is not exceeding it: with a quota of 1000, a size of 1000 adds
    // nothing and 1001 adds the line.
    if (quota > 0 && quota < size)
        text += QStringLiteral(" <br> ") + RJT::tr("Depassement du forfait");
    SummaryLabel()->setText(text);
}

// The general options join the summary with their page.
void C_RJBackLook::ShowSelectionSummary()
{
    C_RJBackGUI* gui = GetBackGUI();
    // The configuration page may be missing, while the save page below is used unchecked and must
    // have been built.
    if (C_Panel_Content_PanConfig* config = GetConfigPage()) {
        config->ConfigPan()->GeneralForm()->Refresh();
        config->ConfigPan()->PasswordForm()->ClearFields();
    }
    const C_RJConfigFile& store = gui->GetGuiStore();
    C_RJBackTree* tree = GetSavePage()->TreePan()->Tree();
    // Sets the view flags without rebuilding the tree; populate is called from RefreshSettings.
    tree->showHidden = StringToBool(store.Get(QStringLiteral("tree_view_hidden")));
    tree->showFiles = StringToBool(store.Get(QStringLiteral("tree_view_file")));
    ShowStoredCalculation();
    // The cast gives null both for a panel not registered and for one of another type.
    if (auto* restore = dynamic_cast<C_Panel_Content_PanRestore*>(gui->GetPanel(PANEL_RESTORE)))
        restore->MenuPan()->OptionPan()->Refresh();
}

// The stored figures come from a file: they are escaped for the rich text.
void C_RJBackLook::ShowStoredCalculation()
{
    C_RJBackGUI* gui = GetBackGUI();
    const C_RJConfigFile& store = gui->GetGuiStore();
    // The size does not go through this helper: it is turned into a number and formatted, so no
    // stored text reaches the label.
    const auto stored = [&store](const char* key) { return store.Get(QLatin1String(key)).toHtmlEscaped(); };
    SummaryLabel()->setText(
        RJT::tr("Date") + QStringLiteral(" : ") + stored("calculate_date") + QStringLiteral("<br>")
        + RJT::tr("Fichiers") + QStringLiteral(" : ") + stored("calculate_nbf") + QStringLiteral(", ")
        + RJT::tr("emails") + QStringLiteral(" : ") + stored("calculate_nbm") + QStringLiteral("<br>")
        + RJT::tr("Taille") + QStringLiteral(" : ")
        + FormatByteSize(StringToInt64(store.Get(QStringLiteral("calculate_size"))), gui->GetDisplayLabels()));
}

C_RJLabel* C_RJBackLook::SummaryLabel() const
{
    return GetSavePage()->MenuPan()->SelectionPan()->SummaryLabel();
}

// The backup tree is rebuilt when the allowed drives or mail clients changed
// (always the first time).
bool C_RJBackLook::RefreshSettings()
{
    C_RJConfigFile& core = GetBackGUI()->GetCoreStore();
    // A failed load leaves m_lastDrives and m_lastMailers alone, so the next good load is still
    // compared with what the tree was built from.
    if (!core.Load(true))
        return false;
    const QString drives = core.Get(QStringLiteral("allowed_drive"));
    const QString mailers = core.Get(QStringLiteral("allowed_mailers"));
    if (drives != m_lastDrives || mailers != m_lastMailers)
        GetSavePage()->TreePan()->Tree()->populate(drives, mailers, SelectionFilePath());
    m_lastDrives = drives;
    m_lastMailers = mailers;
    bool refreshed = true;
    C_Panel_Content_PanConfig* config = GetConfigPage();
    if (config)
        config->ConfigListPan()->Refresh();
    m_mainPanel->Header()->Refresh();
    if (config) {
        C_Panel_Content_PanConfig_ConfigPan* forms = config->ConfigPan();
        forms->TempDirForm()->Refresh();
        forms->EmailForm()->Refresh();
        refreshed = forms->ReportsForm()->Refresh();
        // The call stands to the left of && so that it runs even when an earlier form failed; the
        // other way round, one failure would leave the remaining forms showing old settings.
        refreshed = forms->PlanningForm()->PlanificationForm()->Refresh() && refreshed;
        refreshed = forms->AdvancedForm()->HttpForm()->Refresh() && refreshed;
        refreshed = forms->VersionCountForm()->CountPan()->Refresh() && refreshed;
    }
    C_Panel_Content_PanHome_QUELTA* home = GetHomePage();
    // A missing home page makes the result false, whereas a missing configuration page does not
    // affect it.
    refreshed = home && home->Refresh() && refreshed;
    RefreshHome();
    return refreshed;
}

void C_RJBackLook::RefreshHome()
{
    if (C_Panel_Content_PanHome_QUELTA* home = GetHomePage()) {
        const C_RJJournalSummary last = LoadLastJournal();
        home->HtmlPan()->FreeSpacePan()->OperationValue()->setText(last.category + QLatin1Char(' ') + RJT::tr("le")
                                                                   + QLatin1Char(' ') + last.date);
    }
    // Reads the core's store as last loaded, which is why RefreshSettings loads it before it comes
    // here.
    m_mainPanel->Header()->LogoLabel()->setToolTip(LastSeenToolTip(GetBackGUI()->GetCoreStore()));
}

// A second call finds nothing left to shut.
bool C_RJBackLook::Shut()
{
    if (!m_mainPanel)
        return true;
    // Goes first because it works on the main panel's footer, which is shut next.
    m_footerDisplay.reset();
    // The progress box was created as a Qt child of the look; unparented, it is left to the
    // DeleteLogged call below.
    m_progressBox->setParent(nullptr);
    m_mainPanel->Shut();
    LogText(2, kShutLine + QStringLiteral("m_Panel_Main Shut."));
    m_advancedSelection->Shut();
    LogText(2, kShutLine + QStringLiteral("m_Panel_AdvancedSelection Shut."));
    RemoveChild(nullptr);
    LogText(2, kShutLine + QStringLiteral("Detach Widget."));
    m_selectionChecks = {};
    m_filterChecks = {};
    // Pointers handed out by IconCache and JournalIcon end here, so the panels that may use them
    // are shut beforehand.
    m_iconCache.reset();
    m_journalIcons.clear();
    LogText(2, kShutLine + QStringLiteral("Delete images."));
    DeleteLogged(m_advancedSelection, "m_Panel_AdvancedSelection");
    // Sets m_mainPanel to null, which is what a second call tests.
    DeleteLogged(m_mainPanel, "m_Panel_Main");
    DeleteLogged(m_messageBox, "m_MessageBox");
    DeleteLogged(m_progressBox, "m_ProgressBox");
    return true;
}
