/*
 * Builds three configuration forms, fills their widgets from stored settings and gathers the
 * weekly planning grid back into settings text. A form's Init creates its panes, places them,
 * initialises them and only then translates, because Translate uses the child widgets without
 * testing them. Refresh carries values from the settings to the widgets: the general options come
 * from GuiSetting, the version count and the planning from CoreSetting. The count and the grid
 * report an unreadable value by returning false, while the general options simply end up checked
 * or unchecked. Shut frees what Init made and sets the widget pointers of the panes back to null.
 */
#include "gui/pages/PanConfigGeneral.h"

#include "base/Translator.h"
#include "base/Utils.h"
#include "gui/BackGUI.h"
#include "gui/kit/Button.h"
#include "gui/kit/Label.h"
#include "gui/kit/TimeEdit.h"
#include "gui/pages/ConfigValues.h"
#include "gui/pages/PanConfigFrame.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Indexed by day, so the order is part of the data: entry 0 labels row 0 of the grid and entry 6
// labels row 6. QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup
// happens in the grid's Translate, which lets the names follow a change of language.
const char* const kDayNames[] = {
    QT_TRANSLATE_NOOP("RJT", "Lundi"),    QT_TRANSLATE_NOOP("RJT", "Mardi"),  QT_TRANSLATE_NOOP("RJT", "Mercredi"),
    QT_TRANSLATE_NOOP("RJT", "Jeudi"),    QT_TRANSLATE_NOOP("RJT", "Vendredi"), QT_TRANSLATE_NOOP("RJT", "Samedi"),
    QT_TRANSLATE_NOOP("RJT", "Dimanche"),
};

// Same order as m_columns, whose size bounds the loop that reads this table: a fourth column needs
// a fourth name here.
const char* const kColumnNames[] = {
    QT_TRANSLATE_NOOP("RJT", "Horaires"),
    QT_TRANSLATE_NOOP("RJT", "Extinction"),
    QT_TRANSLATE_NOOP("RJT", "Relance"),
};

} // namespace

// ---- form 0: general options ----

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig::Init()
{
    // InitConfigForm hands back the form's button, which the form then owns and deletes in Shut.
    m_validate = InitConfigForm(this);
    m_selection = new C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan;
    m_autoStart = new C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan;
    m_extinction = new C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan;
    PlaceConfigPane(this, m_selection, 23, 49, 435, 97);
    PlaceConfigPane(this, m_autoStart, 23, 165, 435, 59);
    PlaceConfigPane(this, m_extinction, 23, 243, 435, 100);
    m_selection->Init();
    m_autoStart->Init();
    m_extinction->Init();
    // Has to follow the pane's Init, which ends with show() and would make the pane visible again.
    m_extinction->hide();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig::Shut()
{
    // A null pane means that Init has not run, so there is nothing to free and closing counts as a
    // success.
    if (!m_selection)
        return true;
    ShutConfigPanes(this, m_selection, m_autoStart, m_extinction);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig::Translate()
{
    // The panes' widgets must exist here, so this can run only between Init and Shut.
    m_selection->Translate();
    m_autoStart->Translate();
    m_extinction->Translate();
    SetTitle(RJT::tr("Cette page permet de configurer les options generales."));
    m_validate->setText(RJT::tr("Valider"));
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig::Refresh()
{
    m_selection->Refresh();
    m_autoStart->Refresh();
    m_extinction->Refresh();
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan::Init()
{
    SetConfigPaneTitleStyle(this);
    // The title's position is given only here; Translate later passes the text alone.
    SetTitle(RJT::tr("Selection"), QPoint(8, 1));
    m_hiddenFiles = NewConfigBox(this, 24, 36, 390, 13);
    m_folderContent = NewConfigBox(this, 24, 52, 390, 13);
    m_hiddenFiles->setText(RJT::tr("Afficher les dossiers et fichiers caches"));
    m_folderContent->setText(RJT::tr("Afficher le contenu des dossiers"));
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan::Shut()
{
    // Deleting a child widget also takes it out of its parent's list, so Qt does not delete it a
    // second time with the pane. The null pointers make a repeated Shut harmless, since deleting
    // null does nothing.
    delete m_hiddenFiles;
    m_hiddenFiles = nullptr;
    delete m_folderContent;
    m_folderContent = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan::Translate()
{
    SetTitle(RJT::tr("Selection"));
    m_hiddenFiles->setText(RJT::tr("Afficher les dossiers et fichiers caches"));
    m_folderContent->setText(RJT::tr("Afficher le contenu des dossiers"));
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_SelectionPan::Refresh()
{
    // Both values go through StringToBool, unlike "auto_start" in the next pane, which is compared
    // with one exact text.
    m_hiddenFiles->setChecked(StringToBool(GuiSetting("tree_view_hidden")));
    m_folderContent->setChecked(StringToBool(GuiSetting("tree_view_file")));
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Demarrage"), QPoint(8, 1));
    m_start = NewConfigBox(this, 24, 36, 390, 13);
    m_start->setText(RJT::tr("Lancer le programme au demarrage de l'ordinateur"));
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan::Shut()
{
    delete m_start;
    m_start = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan::Translate()
{
    SetTitle(RJT::tr("Demarrage"));
    m_start->setText(RJT::tr("Lancer le programme au demarrage de l'ordinateur"));
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_AutoStartPan::Refresh()
{
    // Anything but the exact text "1", an empty value included, clears the box.
    m_start->setChecked(GuiSetting("auto_start") == QLatin1String("1"));
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Extinction"), QPoint(8, 1));
    m_note = NewConfigLabel(this, 21, 28, 390, 40);
    // The note is far longer than one line of the 390 pixel label, so it has to wrap into the 40
    // pixel height.
    m_note->setWordWrap(true);
    m_shutdown = NewConfigBox(this, 24, 80, 390, 13);
    // Both widgets get their texts only through this call, so it has to come after they are
    // created.
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan::Shut()
{
    delete m_note;
    m_note = nullptr;
    delete m_shutdown;
    m_shutdown = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan::Translate()
{
    SetTitle(RJT::tr("Extinction"));
    m_note->setText(RJT::tr("En selectionnant cette option, le logiciel procedera a la mise hors tension de votre "
                            "ordinateur a la fin de vos sauvegardes automatiques."));
    m_shutdown->setText(RJT::tr("Eteindre mon ordinateur apres mes sauvegardes automatiques"));
}

// The form calls this along with the other two panes; the shut-down box keeps the state it already
// has.
void C_Panel_Content_PanConfig_ConfigPan_GeneralConfig_ExtinctionPan::Refresh() {}

// ---- form 1: number of versions ----

bool C_Panel_Content_PanConfig_ConfigPan_VersionCount::Init()
{
    m_validate = InitConfigForm(this);
    m_count = new C_Panel_Content_PanConfig_ConfigPan_VersionCountPan;
    PlaceConfigPane(this, m_count, 23, 73, 435, 101);
    // Creates the label that the form's Translate reaches through the pane, hence before that
    // call.
    m_count->Init();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_VersionCount::Shut()
{
    if (!m_count)
        return true;
    ShutConfigPanes(this, m_count);
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_VersionCount::Translate()
{
    m_count->Translate();
    SetTitle(RJT::tr("Ce parametre indique le nombre de versions differentes des fichiers a conserver."));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_VersionCountPan::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Nombre de versions"), QPoint(8, 1));
    m_label = NewConfigLabel(this, 15, 40, 195, 15);
    m_label->setText(RJT::tr("Nombre de versions a conserver :"));
    m_versions = new QComboBox(this);
    // Entry n - 1 shows n: index 0 reads "1" and index 6 reads "7". Refresh relies on this when it
    // turns a count into an index, so nothing may be inserted ahead of these entries.
    for (int n = 1; n <= 7; ++n)
        m_versions->addItem(QString::number(n));
    m_versions->setGeometry(215, 40, 60, 20);
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_VersionCountPan::Shut()
{
    delete m_label;
    m_label = nullptr;
    delete m_versions;
    m_versions = nullptr;
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_VersionCountPan::Translate()
{
    // The list entries are plain numbers and need no translation, so a change of language leaves
    // the selection alone.
    SetTitle(RJT::tr("Nombre de versions"));
    m_label->setText(RJT::tr("Nombre de versions a conserver :"));
}

// A stored count of 8 to 10 adds the entries up to it, so that entry n - 1
// exists and shows n.
bool C_Panel_Content_PanConfig_ConfigPan_VersionCountPan::Refresh()
{
    // An empty optional stands for a value that could not be used. The return comes before the
    // list is touched, so the previous choice stays selected.
    const std::optional<int> count = ReadVersionCount(CoreSetting("numversions"));
    if (!count)
        return false;
    // With a stored 9 on a fresh list, count() is 7, so "8" and then "9" are added and index 8 is
    // selected. Added entries stay: a later 3 selects index 2 in a list that still runs to 9. A
    // count already covered by the list adds nothing.
    while (m_versions->count() < *count)
        m_versions->addItem(QString::number(m_versions->count() + 1));
    m_versions->setCurrentIndex(*count - 1);
    return true;
}

// ---- form 2: planning ----

bool C_Panel_Content_PanConfig_ConfigPan_Planification::Init()
{
    m_validate = InitConfigForm(this);
    m_grid = new C_Panel_Content_PanConfig_ConfigPan_PlanificationForm;
    // The legend is a direct child of the form and not a pane, so it is positioned with
    // setGeometry and deleted separately in Shut. The grid ends at 73 + 250 = 323 and the legend
    // starts just below it, at 329.
    m_legend = new C_RJLabel(GetBackGUI()->GetTextStyle(13), this);
    PlaceConfigPane(this, m_grid, 23, 73, 435, 250);
    // The text set in Translate contains line break tags, which need the rich text format to take
    // effect.
    m_legend->setTextFormat(Qt::RichText);
    m_legend->setWordWrap(true);
    m_legend->setGeometry(23, 329, 450, 75);
    m_grid->Init();
    Translate();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_Planification::Shut()
{
    // The grid pointer tells whether the form was built; without it neither the legend nor the
    // button exists.
    if (!m_grid)
        return true;
    ShutConfigPanes(this, m_grid);
    DeleteAll<C_RJLabel>({&m_legend});
    DeleteAll<C_RJButton>({&m_validate});
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_Planification::Translate()
{
    m_grid->Translate();
    SetTitle(RJT::tr("Cette page permet de planifier des sauvegardes."));
    m_legend->setText(RJT::tr("Extinction : eteindre votre ordinateur apres la sauvegarde automatique.<br><br>Relance "
                              ": relancera des que possible une sauvegarde si la sauvegarde automatique precedente "
                              "n'a pu s'effectuer (ordinateur eteint, pas de connexion reseau ...)."));
    m_validate->setText(RJT::tr("Valider"));
}

bool C_Panel_Content_PanConfig_ConfigPan_PlanificationForm::Init()
{
    SetConfigPaneTitleStyle(this);
    SetTitle(RJT::tr("Planification des horaires de sauvegarde"), QPoint(8, 1));
    // The headings are placed by hand over the widgets of the rows: 135 over the time editors at
    // 127, 225 over the shut-down boxes at 240, 313 over the retry boxes at 328. Moving a column
    // means changing both places.
    m_columns[0] = NewConfigLabel(this, 135, 38, 50, 20);
    m_columns[1] = NewConfigLabel(this, 225, 38, 75, 20);
    m_columns[2] = NewConfigLabel(this, 313, 38, 50, 20);
    for (int d = 0; d < kDays; ++d) {
        const std::size_t i = std::size_t(d);
        // Rows are 25 pixels apart. The last one, d = 6, is shifted by 150, which puts its editor
        // at 215 to 233, still inside the 250 pixel height that the form gives the grid.
        const int row = 25 * d;
        m_dayBoxes[i] = NewConfigBox(this, 48, 67 + row, 85, 15);
        m_times[i] = new C_RJTavelTimeEdit(this);
        m_times[i]->setDisplayFormat(QStringLiteral("hh:mm"));
        // Midnight stays in the editor until Refresh finds a time for that day.
        m_times[i]->setTime(QTime(0, 0));
        m_times[i]->setGeometry(127, 65 + row, 70, 18);
        m_times[i]->setAlignment(Qt::AlignCenter);
        m_shutdownBoxes[i] = NewConfigBox(this, 240, 67 + row, 15, 15);
        m_retryBoxes[i] = NewConfigBox(this, 328, 67 + row, 15, 15);
    }
    // Needs the three headings and all seven day boxes, so it cannot move above the loop.
    Translate();
    show();
    return true;
}

bool C_Panel_Content_PanConfig_ConfigPan_PlanificationForm::Shut()
{
    // The loop goes over pointers to the arrays and takes each box by reference, so that the null
    // is written into the member arrays and not into copies.
    for (auto* list : {&m_dayBoxes, &m_shutdownBoxes, &m_retryBoxes}) {
        for (QCheckBox*& box : *list) {
            delete box;
            box = nullptr;
        }
    }
    for (C_RJTavelTimeEdit*& editor : m_times) {
        delete editor;
        editor = nullptr;
    }
    for (C_RJLabel*& label : m_columns) {
        delete label;
        label = nullptr;
    }
    return true;
}

void C_Panel_Content_PanConfig_ConfigPan_PlanificationForm::Translate()
{
    SetTitle(RJT::tr("Planification des horaires de sauvegarde"));
    for (std::size_t c = 0; c < m_columns.size(); ++c)
        m_columns[c]->setText(RJT::tr(kColumnNames[c]));
    // Only the day boxes carry a text; the shut-down and retry boxes are explained by their column
    // headings.
    for (std::size_t d = 0; d < m_dayBoxes.size(); ++d)
        m_dayBoxes[d]->setText(RJT::tr(kDayNames[d]));
}

// The three lists are applied each on its own: a malformed one leaves its
// widgets as they are and makes the answer false.
bool C_Panel_Content_PanConfig_ConfigPan_PlanificationForm::Refresh()
{
    bool result = true;
    // The result is captured by reference, so a failure in one list is remembered while the
    // following lists are still applied. For example, a malformed "cron_shutdown" with a good
    // "cron_retry" and "cron_schedule" updates the retry boxes, days and times, and the method
    // still returns false.
    const auto applyFlags = [&result](const QString& value, std::array<QCheckBox*, kDays>& boxes) {
        const auto flags = ReadDayFlags(value);
        // Returns before the first setChecked, so a list is applied whole or not at all.
        if (!flags) {
            result = false;
            return;
        }
        for (std::size_t d = 0; d < boxes.size(); ++d)
            boxes[d]->setChecked((*flags)[d]);
    };
    applyFlags(CoreSetting("cron_shutdown"), m_shutdownBoxes);
    applyFlags(CoreSetting("cron_retry"), m_retryBoxes);
    const auto schedule = ReadSchedule(CoreSetting("cron_schedule"));
    // The schedule is read last, so leaving here skips no other list; both flag lists have already
    // been handled.
    if (!schedule)
        return false;
    for (std::size_t d = 0; d < m_dayBoxes.size(); ++d) {
        const S_RJPlanningDay& day = (*schedule)[d];
        m_dayBoxes[d]->setChecked(day.on);
        // A day without a time keeps the one its editor shows, while its box is still set from the
        // schedule.
        if (day.time)
            m_times[d]->setTime(*day.time);
    }
    return result;
}

// The counterpart of Refresh: reads the current state of the widgets, saved or not, and needs them
// to exist. Position d means the same day in all four arrays.
QString C_Panel_Content_PanConfig_ConfigPan_PlanificationForm::GetSettings()
{
    std::array<bool, kPlanningDays> days{};
    std::array<QTime, kPlanningDays> times{};
    std::array<bool, kPlanningDays> shutdown{};
    std::array<bool, kPlanningDays> retry{};
    // The bound comes from kPlanningDays while the widget arrays have kDays entries, so the two
    // constants must agree.
    for (std::size_t d = 0; d < days.size(); ++d) {
        days[d] = m_dayBoxes[d]->isChecked();
        // The time is collected for unchecked days too; the flag in days tells whether the day is
        // on.
        times[d] = m_times[d]->time();
        shutdown[d] = m_shutdownBoxes[d]->isChecked();
        retry[d] = m_retryBoxes[d]->isChecked();
    }
    return PlanningSettingsText(days, times, shutdown, retry);
}
