#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class BenchService;
class C_RJCommand;
class C_RJConfigFile;
class C_RJCore;

// A core module of the program, without its engine, in the benchmark's
// program folder and set up against the stand-in: the service's addresses,
// the cipher keys and libRJTar.so. Runs the registered action of a command.
class BenchCore {
public:
    BenchCore(const BenchService& service, const QString& key1, const QString& key2);
    ~BenchCore();

    // The backup's selection: these folders, whole.
    void Select(const QStringList& folders) const;
    // A clone of the registered action of the start command, run to its end.
    bool Run(const C_RJCommand& start) const;
    QString DataFolder() const;

private:
    std::unique_ptr<C_RJCore> m_core;
};
