#include "CaptionFit.h"

#include "gui/kit/SkinButtons.h"
#include "gui/kit/Style.h"
#include "gui/kit/TextStyle.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QTextOption>
#include <QtMath>

#include <optional>

namespace {

// The check box's and radio button's gap between icon and caption.
constexpr int kIconTextGap = 4;

int WidestLine(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

bool ShowsRichText(const QLabel& label)
{
    return label.textFormat() == Qt::RichText
           || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// Laid out as a label lays out rich text that does not wrap: no margin, lines
// broken only where the text breaks them.
int RichTextWidth(const QLabel& label)
{
    QTextDocument document;
    document.setDefaultFont(label.font());
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::ManualWrap);
    document.setDefaultTextOption(option);
    document.setHtml(label.text());
    return qCeil(document.idealWidth());
}

// QLabel's text rectangle: the contents less the margin on each side and
// the indent on the aligned side (half an "x" less the margin when the label
// has a frame and no indent of its own).
int LabelRoom(const QLabel& label)
{
    int room = label.contentsRect().width() - 2 * label.margin();
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = QFontMetrics(label.font()).horizontalAdvance(QLatin1Char('x')) / 2 - label.margin();
    if (indent > 0) {
        if (label.alignment() & Qt::AlignLeft)
            room -= indent;
        if (label.alignment() & Qt::AlignRight)
            room -= indent;
    }
    return room;
}

QString Describe(const QWidget& widget, const QString& text)
{
    const QString name = widget.objectName().isEmpty() ? QString::fromLatin1(widget.metaObject()->className())
                                                       : widget.objectName();
    return name + QStringLiteral(" \"") + text + QLatin1Char('"');
}

std::optional<S_CaptionMisfit> Misfit(const QWidget& widget, const QString& text, int width, int room)
{
    if (width <= room)
        return std::nullopt;
    return S_CaptionMisfit{Describe(widget, text), width, room};
}

std::optional<S_CaptionMisfit> LabelMisfit(const QLabel& label)
{
    if (label.text().isEmpty() || label.wordWrap())
        return std::nullopt;
    const int width = ShowsRichText(label) ? RichTextWidth(label) : WidestLine(label.font(), label.text());
    return Misfit(label, label.text(), width, LabelRoom(label));
}

// The option the button paints with, as far as its geometry goes.
QStyleOptionButton OptionOf(const QAbstractButton& button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    if (button.isChecked())
        option.state |= QStyle::State_On;
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
    }
    return option;
}

std::optional<S_CaptionMisfit> ButtonMisfit(const QAbstractButton& button, const C_RJStyle& style)
{
    // The folder button draws a picture only.
    if (button.text().isEmpty() || dynamic_cast<const C_RJOpenFileDialogButton*>(&button))
        return std::nullopt;
    const QString& text = button.text();
    const QStyleOptionButton option = OptionOf(button);
    int width = 0;
    int room = 0;
    if (qobject_cast<const QPushButton*>(&button)) {
        room = style.subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
        if (dynamic_cast<const C_RJTabButton*>(&button)) {
            // A tab takes each state in turn: current, another, locked.
            for (const QStyle::State state : {QStyle::State_On, QStyle::State_Enabled, QStyle::State_None})
                width = qMax(width, WidestLine(style.TabTextStyle(state).Font(), text));
        } else {
            width = WidestLine(style.ButtonTextStyle().Font(), text);
            // A push button's icon stands at the left of its contents, and
            // the caption is centred over the whole of them.
            if (!option.icon.isNull())
                room -= 2 * option.icon.actualSize(option.iconSize).width();
        }
    } else {
        const QStyle::SubElement contents = qobject_cast<const QRadioButton*>(&button)
                                                ? QStyle::SE_RadioButtonContents
                                                : QStyle::SE_CheckBoxContents;
        room = style.subElementRect(contents, &option, &button).width();
        if (!option.icon.isNull())
            room -= option.iconSize.width() + kIconTextGap;
        width = WidestLine(button.font(), text);
    }
    return Misfit(button, text, width, room);
}

std::optional<S_CaptionMisfit> MisfitOf(const QWidget& widget, const C_RJStyle& style)
{
    if (!widget.isVisible())
        return std::nullopt;
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return LabelMisfit(*label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return ButtonMisfit(*button, style);
    return std::nullopt;
}

} // namespace

QList<S_CaptionMisfit> CaptionMisfits(const QWidget& root, const C_RJStyle& style)
{
    QList<S_CaptionMisfit> misfits;
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<QWidget*>())
        widgets << child;
    for (const QWidget* widget : widgets) {
        if (const std::optional<S_CaptionMisfit> misfit = MisfitOf(*widget, style))
            misfits << *misfit;
    }
    return misfits;
}
