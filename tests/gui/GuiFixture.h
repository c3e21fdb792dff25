#pragma once

#include "app_core/Core.h"
#include "gui/BackGUI.h"
#include "WidgetFixture.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

// A widget application with the core module (no engine) and the GUI module
// built as the entry point builds them, on a desktop with a notification area.
class GuiTest : public WidgetTest {
protected:
    GuiTest();
    ~GuiTest() override;

    void StartModules();     // core, then GUI (constructors only)
    void StopModules();      // GUI, then core
    void InitGui();          // the GUI's ModuleInit with launch code 5

    std::unique_ptr<C_RJCore> core;
    std::unique_ptr<C_RJBackGUI> gui;
};

// The core settings the configuration forms read, each well formed, so that
// the look's refresh answers for the other pages' values alone.
void SetWellFormedFormSettings(C_RJConfigFile& coreStore);

// The text of an enciphered store as openssl deciphers it (padding included).
QByteArray OpensslDecipher(const QString& file);
// Keys of "key=value" lines in order.
QStringList KeysOf(const QByteArray& text);
