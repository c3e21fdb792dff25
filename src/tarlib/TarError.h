#pragma once

#include <stdexcept>
#include <string>

// Errors of the tar reader and writer. The exports turn them into their
// one-byte result; nothing of them leaves the library.
class TarError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file to add could not be opened: nothing was written to the archive, so
// the archive is still well formed and the caller may go on with other files.
class TarOpenError : public TarError {
public:
    using TarError::TarError;
};
