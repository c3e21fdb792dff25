#include "BenchGui.h"

#include "BenchUtil.h"

#include "core/CoreParts.h"

C_BenchGui::C_BenchGui(int& argc, char** argv)
{
    UseFreshFolders(m_dir.path() + QLatin1Char('/'));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    m_app = std::make_unique<QApplication>(argc, argv);
    m_core = std::make_unique<C_RJCore>(m_app.get(), std::make_unique<C_RJCoreParts>());
    m_gui = std::make_unique<C_RJBackGUI>(m_app.get());
    C_RJLaunchEvent launch(C_RJLaunchEvent::IN_PROCESS);
    m_gui->ModuleInit(&launch);
}

C_BenchGui::~C_BenchGui()
{
    m_gui.reset();
    m_core.reset();
}
