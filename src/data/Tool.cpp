#include "data/Tool.h"

// Out of line, so that the interface's vtable lives in one object file.
I_RJTool::~I_RJTool() = default;
