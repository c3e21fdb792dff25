#pragma once

#include "support/TempEnv.h"

#include <QApplication>
#include <QString>
#include <QStringList>

#include <memory>

// A widget application as the program makes it: the desktop theme changes
// neither its fonts nor its palette.
std::unique_ptr<QApplication> NewWidgetApplication(int& argc, char** argv);

class WidgetTest : public TempEnvTest {
protected:
    int argc = 1;
    char name[8] = "gui";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app = NewWidgetApplication(argc, argv);
};

// A copy of the build's packed skin in a folder of the test (ending with
// '/'), without the pictures named.
QString CopyPackedSkin(const QString& folder, const QStringList& without = {});
