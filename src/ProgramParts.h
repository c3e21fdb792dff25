#pragma once

#include "app/RunProgram.h"

class C_RJBackGUI;

// The program as it ships: a QApplication, the core module with the engine's
// parts, and the GUI module.
class C_RJProgramParts : public I_RJProgramParts {
public:
    std::unique_ptr<QCoreApplication> NewApplication(int& argc, char** argv) override;
    I_RJModule* NewCore(QCoreApplication& app) override;
    I_RJModule* NewGui(QCoreApplication& app) override;
    void HideGuiAtStart() override;
    void ExchangeLinkConfigs() override;
    // A box that names the lock's folder, in the program's language.
    void ShowStartRefused(const QString& lockFile) override;
    void ShowProgramFolderInUse(const QString& folder) override;
    // Modal when the program ends; else a notice of the window, closed with it.
    void ShowProgramFolderProblem(const QString& folder, const QStringList& unreadable,
                                  const QStringList& unwritable, bool ending) override;

private:
    C_RJBackGUI* m_gui = nullptr;   // owned by RunProgram
};
