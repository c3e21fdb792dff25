#pragma once

#include <QString>

// The service's front address, ending with '/': the environment variable
// SOLVANTA_FRONT_URL when set (tests, local demo), else the build setting.
QString FrontUrl();
