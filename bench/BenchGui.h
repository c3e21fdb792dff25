#pragma once

#include "app_core/Core.h"
#include "gui/BackGUI.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

// The core module (no engine) and the GUI module started in process as the
// entry point starts them, in fresh folders, offscreen unless the caller's
// environment names a platform. The caller shuts the GUI module; the
// modules go in the entry point's order.
class C_BenchGui {
public:
    C_BenchGui(int& argc, char** argv);
    ~C_BenchGui();

    C_RJBackGUI* Gui() const { return m_gui.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<C_RJCore> m_core;
    std::unique_ptr<C_RJBackGUI> m_gui;
};
