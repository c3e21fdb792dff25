#include "gui/trees/JournalSummary.h"

#include "base/IAppCenter.h"
#include "base/Translator.h"
#include "base/Utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>

namespace {

struct ResultText {
    const char* key;
    const char* text;
};

const ResultText kResults[] = {
    {"JNL_BACKUP_USER_CANCEL", QT_TRANSLATE_NOOP("RJT", "Annule par l'utilisateur")},
    {"JNL_BACKUP_FAILED", QT_TRANSLATE_NOOP("RJT", "Echec de la sauvegarde")},
    {"JNL_BACKUP_UNFINISHED", QT_TRANSLATE_NOOP("RJT", "Sauvegarde imcomplete")},
    {"JNL_BACKUP_ERRORS", QT_TRANSLATE_NOOP("RJT", "Des erreurs ont ete detectes")},
    {"JNL_BACKUP_OK", QT_TRANSLATE_NOOP("RJT", "Sauvegarde validee")},
    {"JNL_DELETE_OK", QT_TRANSLATE_NOOP("RJT", "La suppression a ete traitee par nos serveurs")},
    {"JNL_DELETE_REQUEST_OK", QT_TRANSLATE_NOOP("RJT", "La demande a ete traitee par nos serveurs")},
    {"JNL_DELETE_FAILED", QT_TRANSLATE_NOOP("RJT", "Echec de la suppression")},
    {"JNL_BACKUP_REFUSED_OVERSIZE", QT_TRANSLATE_NOOP("RJT", "Refusee. Espace insuffisant sur le compte")},
    {"JNL_BACKUP_REFUSED_NOSELECTION", QT_TRANSLATE_NOOP("RJT", "Aucun element n'a ete selectionne")},
    {"JNL_BACKUP_TEST_OK", QT_TRANSLATE_NOOP("RJT", "Sauvegarde de test validee")},
    {"JNL_PROCESSING", QT_TRANSLATE_NOOP("RJT", "En cours de traitement par nos serveurs")},
    {"CANCELED_BYUSER", QT_TRANSLATE_NOOP("RJT", "Sauvegarde arretee par l'utilisateur")},
    {"JNL_RESTORE_OK", QT_TRANSLATE_NOOP("RJT", "La restauration s'est deroulee avec succes")},
    {"JNL_RESTORE_ERRORS", QT_TRANSLATE_NOOP("RJT", "La restauration comporte des erreurs")},
    {"JNL_RESTORE_EMPTY", QT_TRANSLATE_NOOP("RJT", "Restauration vide")},
    {"CANCELED_TRANSFERT", QT_TRANSLATE_NOOP("RJT", "Annulee par erreur de transfert")},
    {"JNL_SAVE_AUTO_EMPTY", QT_TRANSLATE_NOOP("RJT", "Sauvegarde automatique vide")},
    {"JNL_SAVE_EMPTY", QT_TRANSLATE_NOOP("RJT", "Sauvegarde vide")},
};

struct Category {
    int code;
    const char* key;
};

const Category kCategories[] = {
    {10, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO")},
    {23, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO")},
    {11, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO_RETRY")},
    {15, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO_ERROR")},
    {16, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO_ERROR")},
    {17, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO_NOT_COMPLETE")},
    {18, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_AUTO_REFUSED")},
    {20, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE")},
    {22, QT_TRANSLATE_NOOP("RJT", "C_JNL_INSTALL")},
    {27, QT_TRANSLATE_NOOP("RJT", "C_JNL_INSTALL")},
    {25, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_ERROR")},
    {26, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_NOT_COMPLETE")},
    {28, QT_TRANSLATE_NOOP("RJT", "C_JNL_SAVE_REFUSED")},
    {30, QT_TRANSLATE_NOOP("RJT", "C_JNL_RESTORE")},
    {35, QT_TRANSLATE_NOOP("RJT", "C_JNL_RESTORE")},
    {40, QT_TRANSLATE_NOOP("RJT", "C_JNL_CODE_RESTORE")},
    {42, QT_TRANSLATE_NOOP("RJT", "C_JNL_CODE_DELETE")},
    {45, QT_TRANSLATE_NOOP("RJT", "C_JNL_ASK_RESTORE")},
    {47, QT_TRANSLATE_NOOP("RJT", "C_JNL_ASK_DELETE")},
    {50, QT_TRANSLATE_NOOP("RJT", "C_JNL_DELETE")},
    {55, QT_TRANSLATE_NOOP("RJT", "C_JNL_DELETE")},
    {60, QT_TRANSLATE_NOOP("RJT", "C_JNL_CALL")},
    {70, QT_TRANSLATE_NOOP("RJT", "C_JNL_LOCAL_SAVE")},
};

// The read-line limit of the summary lines: 639 bytes and the terminator.
constexpr qint64 kSummaryLineLimit = 640;
// The summary lines closing a journal lie in its last kilobyte.
constexpr qint64 kTailBytes = 1024;
constexpr int kTailLines = 8;

bool IsBackupCode(int code)
{
    return (code >= 10 && code <= 27) || code == 70;
}

bool IsRestoreCode(int code)
{
    return code == 30 || code == 35;
}

// The core writes UTF-8; older journals may carry Latin-1.
QString DecodeSummaryLine(const QByteArray& line)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(line);
    return utf8.hasError() ? QString::fromLatin1(line) : text;
}

QString Cleaned(QString value)
{
    StripTrailingNewlines(value);
    while (value.endsWith(QLatin1Char(' ')))
        value.chop(1);
    return value;
}

QString ResultTextOf(const QString& key)
{
    for (const ResultText& result : kResults) {
        if (key == QLatin1String(result.key))
            return RJT::tr(result.text);
    }
    return key;
}

void ApplyLine(C_RJJournalSummary& s, const QString& line)
{
    const QStringList parts = SplitEscaped(line, QLatin1Char('|'));
    if (parts.size() < 2)
        return;
    const QString& key = parts.at(0);
    const QString& value = parts.at(1);
    if (key == QLatin1String("DATE")) {
        const QStringList words = value.split(QLatin1Char(' '));
        if (words.size() >= 2) {
            s.date = words.at(0);
            if (s.startTime == RJT::tr("n/a"))
                s.startTime = words.at(1);
        }
    } else if (key == QLatin1String("TAILLE")) {
        s.size = Cleaned(value);
    } else if (key == QLatin1String("DUREE")) {
        s.duration = Cleaned(value);
    } else if (key == QLatin1String("HEURE_FIN")) {
        s.endTime = Cleaned(value);
    } else if (key == QLatin1String("DEBIT")) {
        s.rate = Cleaned(value);
    } else if (key == QLatin1String("NB_FICHIER")) {
        s.fileCount = Cleaned(value);
    } else if (key == QLatin1String("HEURE_DEBUT")) {
        s.startTime = value;
    } else if (key == QLatin1String("RESULTAT")) {
        s.resultKey = Cleaned(value);
        s.resultText = ResultTextOf(s.resultKey);
    } else if (key == QLatin1String("CODE")) {
        s.code = int(StringToInt64(Cleaned(value)));
    }
}

// The first line and the last lines: the core writes the closing values last.
QList<QByteArray> SummaryLines(QFile& file)
{
    QList<QByteArray> lines{file.readLine(kSummaryLineLimit)};
    if (file.size() > kTailBytes)
        file.seek(file.size() - kTailBytes);
    while (!file.atEnd())
        lines.append(file.readLine(kSummaryLineLimit));
    if (lines.size() > kTailLines + 1)
        lines.erase(lines.begin() + 1, lines.end() - kTailLines);
    return lines;
}

void FinishTimes(C_RJJournalSummary& s)
{
    if (s.startTime.size() < 5)
        s.startTime = RJT::tr("n/a");
    for (QString* time : {&s.startTime, &s.endTime}) {
        if (time->size() > 5)
            time->truncate(5);
    }
}

QString Escaped(const QString& value)
{
    return value.toHtmlEscaped();
}

QString SizeText(const QString& value, const C_RJDisplayLabels& labels, const QString& unitSuffix)
{
    return IsInteger(value) ? FormatByteSize(StringToInt64(value), labels) + unitSuffix : value;
}

QString Markup(const C_RJJournalSummary& s, const QString& volume, const QString& rate, bool closeRowTwice)
{
    const auto cell = [](const char* caption, const QString& value) {
        return RJT::tr(caption) + QStringLiteral(" : ") + Escaped(value);
    };
    return QStringLiteral("<TABLE><TR><TD WIDTH=150>") + cell(QT_TRANSLATE_NOOP("RJT", "Debut"), s.startTime)
           + QStringLiteral("</TD><TD WIDTH=150>") + cell(QT_TRANSLATE_NOOP("RJT", "Fin"), s.endTime)
           + QStringLiteral("</TD><TD>") + cell(QT_TRANSLATE_NOOP("RJT", "Duree"), s.duration)
           + QStringLiteral("</TD></TR><TR><TD>") + cell(QT_TRANSLATE_NOOP("RJT", "Fichiers"), s.fileCount)
           + QStringLiteral("</TD><TD>") + cell(QT_TRANSLATE_NOOP("RJT", "Volume"), volume)
           + QStringLiteral("</TD><TD>") + cell(QT_TRANSLATE_NOOP("RJT", "Vitesse"), rate)
           + QStringLiteral("</TD></TR>") + (closeRowTwice ? QStringLiteral("</TD></TR>") : QString())
           + QStringLiteral("<TD><TR rowspan=3><BR>") + cell(QT_TRANSLATE_NOOP("RJT", "Resultat"), s.resultText)
           + QStringLiteral("</TR></TABLE>");
}

} // namespace

C_RJJournalSummary::C_RJJournalSummary()
{
    const QString none = RJT::tr("n/a");
    for (QString* field : {&date, &startTime, &endTime, &size, &rate, &duration, &resultText, &fileCount, &category})
        *field = none;
}

C_RJJournalSummary C_RJJournalSummary::Blank()
{
    C_RJJournalSummary s;
    for (QString* field : {&s.date, &s.startTime, &s.endTime, &s.size, &s.rate, &s.duration, &s.resultText,
                           &s.fileCount, &s.category})
        field->clear();
    return s;
}

std::vector<C_RJJournalFile> ListJournals(const QString& folder)
{
    std::vector<C_RJJournalFile> journals;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.jnl")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        if (!entry.isFile() || entry.isSymLink() || entry.suffix() != QLatin1String("jnl"))
            continue;
        bool ok = false;
        const qint64 number = entry.fileName().section(QLatin1Char('.'), 1, 1).toLongLong(&ok);
        journals.push_back({ok && number >= 0 ? number : -1, entry.filePath()});
    }
    std::stable_sort(journals.begin(), journals.end(), [](const C_RJJournalFile& a, const C_RJJournalFile& b) {
        return a.number != b.number ? a.number > b.number : a.path > b.path;
    });
    return journals;
}

bool ParseJournal(C_RJJournalSummary& summary, const QString& path)
{
    summary.filePath = path;
    QFile file(path);
    if (!FileExists(path) || !file.open(QIODevice::ReadOnly))
        return false;
    summary.fileTime = QFileInfo(file).lastModified().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    for (const QByteArray& line : SummaryLines(file))
        ApplyLine(summary, DecodeSummaryLine(line));
    FinishTimes(summary);
    // The stop that backups record also ends a restore the user stopped; the
    // row then speaks of the restore.
    if (summary.resultKey == QLatin1String("CANCELED_BYUSER") && IsRestoreCode(summary.code))
        summary.resultText = RJT::tr("Restauration arretee par l'utilisateur");
    for (const Category& category : kCategories) {
        if (category.code == summary.code)
            summary.category = RJT::tr(category.key);
    }
    if (summary.size.size() >= 2 && summary.size.endsWith(QLatin1Char('.')))
        summary.size.chop(1);
    return true;
}

C_RJJournalSummary LoadLastJournal()
{
    I_RJAppCenter* center = GetAppCenter();
    if (!center)
        return {};
    for (const C_RJJournalFile& journal : ListJournals(center->GetLogsPath())) {
        C_RJJournalSummary summary;
        if (ParseJournal(summary, journal.path) && IsBackupCode(summary.code))
            return summary;
    }
    return {};
}

QString JournalSummaryMarkup(const C_RJJournalSummary& summary, const C_RJDisplayLabels& labels)
{
    return Markup(summary, SizeText(summary.size, labels, QString()),
                  SizeText(summary.rate, labels, RJT::tr("/s")), false);
}

QString BlankJournalSummaryMarkup()
{
    const C_RJJournalSummary blank = C_RJJournalSummary::Blank();
    return Markup(blank, blank.size, blank.rate, true);
}
