/*
 * Carries a fade level in a button style option; type and version are checked before the cast, and
 * a mismatch gives 0.
 */
#include "gui/ButtonOption.h"

C_RJButtonOption::C_RJButtonOption(const QStyleOptionButton& other) : QStyleOptionButton(other)
{
    fadeLevel = FadeLevelOf(&other);
}

int FadeLevelOf(const QStyleOption* option)
{
    if (!option || option->type != QStyleOption::SO_Button || option->version != C_RJButtonOption::FadeVersion)
        return 0;
    return static_cast<const C_RJButtonOption*>(option)->fadeLevel;
}
