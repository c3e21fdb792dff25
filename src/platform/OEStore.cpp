#include "platform/OEStore.h"

#include "platform/SharedLibrary.h"

namespace plat {

namespace {

const SharedLibrary* storeComponent()
{
    return ProgramComponent(QStringLiteral("liboestore.so"));
}

} // namespace

std::unique_ptr<OEStoreNamespace> CreateOEStoreNamespace()
{
    const SharedLibrary* component = storeComponent();
    const auto create = component ? reinterpret_cast<OEStoreCreateFn>(component->Symbol(kOEStoreCreateSymbol)) : nullptr;
    return std::unique_ptr<OEStoreNamespace>(create ? create() : nullptr);
}

bool CoInitialize()
{
    // The runtime here is the component's: it may refuse (a fault switch of
    // the store stand-in). Without a component the runtime still starts and
    // the creation fails later.
    const SharedLibrary* component = storeComponent();
    const auto runtime = component ? reinterpret_cast<OEStoreRuntimeFn>(component->Symbol(kOEStoreRuntimeSymbol)) : nullptr;
    return !runtime || runtime() == kOEOk;
}

void CoUninitialize()
{
    // The runtime keeps no per-thread state to release.
}

} // namespace plat
