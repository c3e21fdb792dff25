#pragma once

#include <QString>

namespace plat {

// The program folder, ending with '/': $SOLVANTA_HOME when set, else the
// folder of the running executable.
QString ProgramFolder();

} // namespace plat
