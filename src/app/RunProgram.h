#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;
class I_RJModule;

// What the entry point builds and the module-specific steps it triggers.
// main hands in the production parts; tests hand in fakes.
class I_RJProgramParts {
public:
    virtual ~I_RJProgramParts() = default;
    virtual std::unique_ptr<QCoreApplication> NewApplication(int& argc, char** argv) = 0;
    virtual I_RJModule* NewCore(QCoreApplication& app) = 0;   // owned by the caller; null allowed
    virtual I_RJModule* NewGui(QCoreApplication& app) = 0;
    // "hidden_gui" = "1" in the GUI's store: a delayed start keeps the window hidden.
    virtual void HideGuiAtStart() = 0;
    // Each module's link end is given the other module's configuration.
    virtual void ExchangeLinkConfigs() = 0;
    // The single-instance lock (file `lockFile`) could be neither taken nor
    // verified: tells the user, who sees no window otherwise. Called once the
    // application exists, just before the program ends.
    virtual void ShowStartRefused(const QString& lockFile) = 0;
    // Another copy runs from the program folder `folder` and its window
    // cannot be reached (another user's, or one whose note is unknown): tells
    // the user before the program ends.
    virtual void ShowProgramFolderInUse(const QString& folder) = 0;
    // The program folder cannot be used as the program needs: tells what
    // cannot be read (`unreadable`) or written (`unwritable`). With `ending`
    // the program ends once the user has read it; otherwise it runs on and
    // the notice stays until the user closes it.
    virtual void ShowProgramFolderProblem(const QString& folder, const QStringList& unreadable,
                                          const QStringList& unwritable, bool ending) = 0;
};

// The program's name: the instance lock and the window-message socket use it.
extern const QString kProgramName;

// The program's life: delayed start, single-instance guard, modules built,
// initialised, run around the event loop, shut and deleted. Returns the exit
// code: 0 when another instance runs (of the user, or from the program
// folder), 1 when a single-instance lock could not be taken or verified or the
// program folder cannot be used (logged and shown, nothing else done), a
// module is missing or its ModuleInit fails, otherwise the event loop's result.
int RunProgram(int argc, char** argv, I_RJProgramParts& parts);
