#pragma once

// The translation function lives in the foundation (base), so that the
// subsystems below the GUI (the mail scanners) compare with the same texts.
#include "base/Translator.h"
