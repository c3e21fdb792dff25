#include "platform/SharedLibrary.h"

#include <QFile>

#include <dlfcn.h>

namespace plat {

SharedLibrary::~SharedLibrary()
{
    if (m_handle)
        ::dlclose(m_handle);
}

bool SharedLibrary::Load(const QString& absolutePath)
{
    if (m_handle || !absolutePath.startsWith(QLatin1Char('/')))
        return false;
    m_handle = ::dlopen(QFile::encodeName(absolutePath).constData(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

void* SharedLibrary::Symbol(const char* name) const
{
    return m_handle ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace plat
