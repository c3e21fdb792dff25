#pragma once

// The offscreen application of GuiFuzzHost with a backup tree.

#include "GuiFuzzHost.h"
#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"

struct TreeFuzzHost : GuiFuzzHost {
    TreeFuzzHost() { tree.Init(checks, &icons, nullptr, nullptr, nullptr, C_RJDisplayLabels()); }

    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJBackTree tree;
};
