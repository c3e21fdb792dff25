#pragma once

#include "app_core/Core.h"
#include "gui/BackGUI.h"
#include "link/Connect.h"

#include <QApplication>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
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

// `count` paths of a generated tree, of minLength to maxLength characters:
// folders and file names of the kind a user has, the same on every run.
QStringList TreePaths(int count, int minLength, int maxLength);

class I_RJCommand;

// A GUI end that parses and posts as the behaviour does; what it does with a
// command on the GUI thread is the caller's.
class PostingReceiver : public QObject, public I_RJConnectReceive {
public:
    explicit PostingReceiver(std::function<void(I_RJCommand*)> handle) : m_handle(std::move(handle)) {}
    void ConnectionReceive(const quint8* buffer, quint32 size) override;
    void ConnectionEvent(E_RJConnectState) override {}
    bool event(QEvent* event) override;

private:
    std::function<void(I_RJCommand*)> m_handle;
};
