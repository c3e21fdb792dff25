#include "base/CommandReceive.h"

// Out of line, so that the interface's vtable lives in one object file.
I_RJCommandReceive::~I_RJCommandReceive() = default;
