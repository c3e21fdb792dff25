/*
 * Keeps the fade level and its version marker together when button options are copied, and reads
 * the level back from a plain option pointer.
 */
#include "gui/kit/ButtonOption.h"

C_RJButtonOption::C_RJButtonOption(const C_RJButtonOption& other)
    : QStyleOptionButton(other), fadeLevel(other.fadeLevel)
{
    version = FadeVersion;
}

C_RJButtonOption::C_RJButtonOption(const QStyleOptionButton& other)
    : QStyleOptionButton(other), fadeLevel(FadeLevelOf(&other))
{
    version = FadeVersion;
}

int FadeLevelOf(const QStyleOption* option)
{
    // The cast below is valid only once both type and version match; null gives 0 too.
    if (!option || option->type != QStyleOption::SO_Button || option->version != C_RJButtonOption::FadeVersion)
        return 0;
    return static_cast<const C_RJButtonOption*>(option)->fadeLevel;
}
