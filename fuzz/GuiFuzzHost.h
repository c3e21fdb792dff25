#pragma once

// An offscreen application for fuzz targets that build widgets, made once in
// LLVMFuzzerInitialize: the program's folders in the fuzz folder (FuzzFiles.h)
// and a catalogue of three file types in place of the system's. What fills a
// tree from the file types (the classes hive read as the system's types, the
// type icons) then reads those three, so that an input costs the work on its
// own bytes and runs the same on every machine.

#include "FuzzFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

struct GuiFuzzHost {
    QString Path(const char* name) const { return folder + '/' + QLatin1String(name); }

    const QString folder = QFile::decodeName(FuzzFolder().c_str());
    bool ready = Prepare(folder);
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};

private:
    static bool Prepare(const QString& folder)
    {
        for (const char* name : {"SOLVANTA_HOME", "SOLVANTA_PLATFORM_ROOT", "HOME", "XDG_CONFIG_HOME",
                                 "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_RUNTIME_DIR"})
            qputenv(name, QFile::encodeName(folder + '/' + name));
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt reads the catalogue of the data folders and leaves its built-in
        // one aside when one of them holds a file of this name.
        const QString packages = folder + QStringLiteral("/XDG_DATA_DIRS/mime/packages/");
        QFile catalogue(packages + QStringLiteral("freedesktop.org.xml"));
        if (!QDir().mkpath(packages) || !catalogue.open(QIODevice::WriteOnly))
            std::abort();
        catalogue.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/msword"><comment>Word document</comment><glob pattern="*.doc"/></mime-type>
  <mime-type type="text/plain"><comment>plain text document</comment><glob pattern="*.txt"/></mime-type>
  <mime-type type="image/jpeg"><comment>JPEG image</comment><glob pattern="*.jpg"/></mime-type>
</mime-info>
)");
        return true;
    }
};
