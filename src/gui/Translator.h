#pragma once

// The translation function lives with the application layer, so that the
// subsystems below the GUI (the mail scanners) compare with the same texts.
#include "app/Translator.h"
