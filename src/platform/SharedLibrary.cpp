/*
 * Keeps program components loaded for the whole process: ProgramComponent holds one SharedLibrary
 * per file name in a static map, and a mutex covers both lookup and load.
 */
#include "platform/SharedLibrary.h"

#include "platform/ProgramFolder.h"

#include <QFile>

#include <dlfcn.h>

#include <map>
#include <memory>
#include <mutex>

namespace plat {

SharedLibrary::~SharedLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

bool SharedLibrary::Load(const QString& absolutePath)
{
    // A second Load is refused so that the open handle is not lost.
    if (m_handle || !absolutePath.startsWith(QLatin1Char('/')))
        return false;
    m_handle = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

const SharedLibrary* ProgramComponent(const QString& fileName)
{
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<SharedLibrary>> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<SharedLibrary>& library = loaded[fileName];
    if (!library)
        library = std::make_unique<SharedLibrary>();
    // A failed load leaves its unloaded entry in the map, so the next call tries again.
    if (!library->IsLoaded())
        library->Load(ProgramFolder() + fileName);
    return library->IsLoaded() ? library.get() : nullptr;
}

} // namespace plat
