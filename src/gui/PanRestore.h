#pragma once

#include "gui/kit/Panel.h"

// The restore page of the content band; its panes and controls are built with
// the page itself. Until then it is the panel base alone.
class C_Panel_Content_PanRestore : public C_RJPanel {};
