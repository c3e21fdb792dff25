#pragma once

#include "gui/kit/Panel.h"

// The advanced selection window over the content band; the look places it,
// gives it its background and keeps it hidden until its state shows it.
class C_Panel_AdvancedSelection : public C_RJPanel {};
