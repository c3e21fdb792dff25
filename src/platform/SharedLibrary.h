#pragma once

#include <QString>

namespace plat {

// A shared library loaded by absolute path (never through a search path),
// with every symbol bound at load time and none shared with other libraries.
// Unloaded when the object is destroyed.
class SharedLibrary {
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // False for a relative path or when the library cannot be loaded.
    bool Load(const QString& absolutePath);
    bool IsLoaded() const { return m_handle != nullptr; }
    // The exported symbol, or null.
    void* Symbol(const char* name) const;

private:
    void* m_handle = nullptr;
};

// A component of the program folder ("liboestore.so"), loaded by absolute path
// at the first call that finds it and then kept for the rest of the process,
// as the component runtime keeps a loaded server. Null while it is missing.
const SharedLibrary* ProgramComponent(const QString& fileName);

} // namespace plat
