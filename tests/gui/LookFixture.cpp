/*
 * Starts the GUI modules on a recording tray backend and keeps plain pointers to the main panel's
 * parts for the tests. The destructor stops the modules first and then removes the factory.
 */
#include "LookFixture.h"

#include "gui/TrayIcon.h"

#include <gtest/gtest.h>

LookTest::~LookTest()
{
    // The icon goes before the recorder it reports to.
    StopModules();
    // The factory lambda captures this, so it must not outlive the fixture.
    TrayIcon::SetBackendFactoryForTests(nullptr);
}

void LookTest::Start()
{
    TrayIcon::SetBackendFactoryForTests([this](I_RJTrayBackend::Activation activation) {
        recorder.activation = std::move(activation);
        return std::make_unique<RecordingBackend>(recorder);
    });
    StartModules();
    InitGui();
    look = gui->GetLook();
    ASSERT_NE(look, nullptr);
    mainPanel = look->MainPanel();
    header = mainPanel->Header();
    tabBar = mainPanel->TabBar();
    content = mainPanel->Content();
    footer = mainPanel->Footer();
    states = gui->GetStateManager();
}
