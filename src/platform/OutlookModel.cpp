/*
 * Finds each exported function of the Outlook component by its symbol and calls it. The pointer is
 * tested before every call, so a missing component gives a null object, false, no action or depth
 * 0.
 */
#include "platform/OutlookModel.h"

#include "platform/SharedLibrary.h"

namespace plat {

namespace {

template <typename Fn>
Fn componentFunction(const char* symbol)
{
    const SharedLibrary* component = ProgramComponent(QStringLiteral("liboutlookmodel.so"));
    return component ? reinterpret_cast<Fn>(component->Symbol(symbol)) : nullptr;
}

} // namespace

std::unique_ptr<OutlookObject> CreateOutlookObject(const std::string& progId)
{
    const auto create = componentFunction<OutlookCreateObjectFn>(kOutlookCreateObjectSymbol);
    return std::unique_ptr<OutlookObject>(create ? create(progId.c_str()) : nullptr);
}

bool OutlookCoInitialize()
{
    const auto initialize = componentFunction<OutlookRuntimeFn>(kOutlookCoInitializeSymbol);
    // kOutlookOk is 0, so the result must be compared: read as a bool, success would look like
    // failure.
    return initialize && initialize() == kOutlookOk;
}

void OutlookCoUninitialize()
{
    if (const auto uninitialize = componentFunction<OutlookRuntimeFn>(kOutlookCoUninitializeSymbol))
        uninitialize();
}

int OutlookCoDepth()
{
    const auto depth = componentFunction<OutlookRuntimeFn>(kOutlookCoDepthSymbol);
    return depth ? depth() : 0;
}

} // namespace plat
