#pragma once

// The exports of libRJTar.so. Paths are NUL-terminated UTF-8 strings owned by
// the caller; every function returns 1 for success and 0 for failure, writes
// no log and lets no exception out.

#define RJTAR_EXPORT __attribute__((visibility("default")))

extern "C" {

// Extracts every entry of the archive into the folder (created when missing);
// entries whose names would leave it, or need a sub-folder it lacks, are
// skipped. 1 when at least one entry was extracted; 0 as soon as an entry's
// file cannot be written, the files extracted before it left in place.
RJTAR_EXPORT unsigned char RJuntar(const char* archive, const char* folder);
// The same into a folder that the caller opened (`folder`, a descriptor),
// so that the caller decides how it is reached: only entries of a bare name
// (no '/', not "." or "..") are extracted, each relative to the folder, a
// link at its name replaced and never followed.
RJTAR_EXPORT unsigned char RJuntar_at(const char* archive, int folder);
// Extracts the archive's first entry to `output`; an existing output is kept
// when `overwrite` is 0. 1 when the entry was extracted.
RJTAR_EXPORT unsigned char RJuntar_file(const char* archive, const char* output, unsigned char overwrite);
// Packs one file under the entry name "Fic". 1 when the file was added.
RJTAR_EXPORT unsigned char RJtar_file(const char* source, const char* archive);
// The same for a regular file that the caller opened (read from its start),
// so that the caller decides how its path is reached.
RJTAR_EXPORT unsigned char RJtar_fd(int source, const char* archive);
// The same into an archive that the caller opened (written from its
// position), for example a file in memory.
RJTAR_EXPORT unsigned char RJtar_fd_into(int source, int archive);
// The header block (512 bytes) of a regular file's entry as the functions
// above write it, for an archive built in memory: the data follows, padded
// with zeros to whole blocks, and one zero block ends the archive.
RJTAR_EXPORT unsigned char RJtar_header(const char* name, long long size, long long mtime, unsigned int mode,
                                        unsigned char* block);
// Extracts the archive's first entry into a file that the caller opened
// (written at its position) and gives the entry's permission bits (0777 at
// most) and modification time in seconds since 1970. 1 when the whole entry
// was written.
RJTAR_EXPORT unsigned char RJuntar_fd(const char* archive, int output, unsigned int* mode, long long* mtime);
// The same for an archive held in memory (`size` bytes at `archive`).
RJTAR_EXPORT unsigned char RJuntar_bytes_fd(const unsigned char* archive, unsigned long long size, int output,
                                            unsigned int* mode, long long* mtime);
// Packs the regular files directly inside the folder under their bare names.
// 1 when at least one file was added.
RJTAR_EXPORT unsigned char RJaddtar(const char* archive, const char* folder);

}

// Types of the exports, for binding them at run time.
using RJuntarFn = unsigned char (*)(const char*, const char*);
using RJuntarAtFn = unsigned char (*)(const char*, int);
using RJtarFdFn = unsigned char (*)(int, const char*);
using RJtarFdIntoFn = unsigned char (*)(int, int);
using RJtarHeaderFn = unsigned char (*)(const char*, long long, long long, unsigned int, unsigned char*);
using RJuntarFdFn = unsigned char (*)(const char*, int, unsigned int*, long long*);
using RJuntarBytesFdFn = unsigned char (*)(const unsigned char*, unsigned long long, int, unsigned int*, long long*);
using RJaddtarFn = unsigned char (*)(const char*, const char*);
