#pragma once

#include "FuzzFiles.h"

#include <QString>

#include <sys/stat.h>

// The fuzzer's own folder as an Eudora data folder (with its '/'): one
// embedded picture, so that the input's embedded lines find a file.
inline QString EudoraFuzzFolder()
{
    const std::string embedded = FuzzFolder() + "/Embedded";
    ::mkdir(embedded.c_str(), 0700);
    WriteFuzzFile(embedded + "/pic1.jpg", reinterpret_cast<const uint8_t*>("picture"), 7);
    return QString::fromStdString(FuzzFolder() + "/");
}
