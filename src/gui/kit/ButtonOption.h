#pragma once

#include <QStyle>
#include <QStyleOptionButton>

// Any of these state bits on a raised, enabled push button asks the style
// for the hover picture at the option's fade level. A button that fades out
// sets them all; State_Raised is among them, so every button at rest takes
// the same path at level 0, which adds nothing visible.
constexpr QStyle::State kFadeStateMask = QStyle::State_Raised | QStyle::State_Off | QStyle::State_On |
                                         QStyle::State_Bottom | QStyle::State_FocusAtBorder |
                                         QStyle::State_MouseOver | QStyle::State_Window | QStyle::State_Children;

// The style option of a C_RJButton: a push-button option that also carries
// the hover highlight's fade level (0 to 255). Its version marker tells it
// apart from the options of other buttons, which end before the level;
// qstyleoption_cast still takes it for a button option. Qt's copies of an
// option take their own class's version, so a plain copy of this one is a
// plain button option; copies of this class set the marker again.
class C_RJButtonOption : public QStyleOptionButton {
public:
    enum { FadeVersion = 0x5246 };

    C_RJButtonOption() { version = FadeVersion; }
    C_RJButtonOption(const C_RJButtonOption& other);
    C_RJButtonOption& operator=(const C_RJButtonOption& other) = default;
    // A copy of any button option; the level is kept only from a fading one.
    explicit C_RJButtonOption(const QStyleOptionButton& other);

    int fadeLevel = 0;
};

// The fade level of a C_RJButton's option; 0 for every other option.
int FadeLevelOf(const QStyleOption* option);
