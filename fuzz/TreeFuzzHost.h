#pragma once

// An offscreen application with a backup tree, made once at the fuzzer's
// start, with the program's folders in a temporary folder of its own.

#include "gui/kit/IconCache.h"
#include "gui/trees/BackTree.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

struct TreeFuzzHost {
    TreeFuzzHost()
    {
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(name, QFile::encodeName(dir.path() + '/' + name));
        tree.Init(checks, &icons, nullptr, nullptr, nullptr, C_RJDisplayLabels());
    }
    QString Path(const char* name) const { return dir.path() + '/' + QLatin1String(name); }

    QTemporaryDir dir;
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app{argc, argv};
    QPixmap checks[4];
    C_RJIconCache icons;
    C_RJBackTree tree;
};
