#include "demo.h"

#include "Accounts.h"

namespace svc {

void SetUpDemo(const std::string& dir)
{
    if (!ReadAccount(dir, "DEMO0001")) {
        Account demo;
        demo.serial = "DEMO0001";
        demo.values["provision"] = "1";
        WriteAccount(dir, demo);
    }
}

} // namespace svc
