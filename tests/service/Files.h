#pragma once

#include "ServiceStandIn.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace svc {

// Every `from` in `text` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Small file helpers of the endpoints.
bool ReadFile(const std::string& path, std::string& bytes);
// Writes through a temporary name and a rename, creating the folder.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
// "" when the file is missing; otherwise changes whenever its size or time stamp does.
std::string FileStamp(const std::string& path);
// Unpacks gzip data (one or more members); false for anything that is not a
// complete gzip stream.
bool Gunzip(const std::string& packed, std::string& plain);
// Counters and the listing of an account change under this lock.
std::mutex& AccountMutex();
// The next value of a counter kept in the account's folder, from 1; call it
// under AccountMutex().
uint64_t NextNumber(const Account& account, const std::string& name);
// Reserves `count` numbers of the counter with one write; the first of them.
uint64_t ReserveNumbers(const Account& account, const std::string& name, uint64_t count);
// Replaces the file with the bytes (not flushed to the disk).
bool WriteWhole(const std::string& path, const std::string& bytes);
// Appends the bytes in one write, creating the file.
bool AppendFile(const std::string& path, const std::string& bytes);

// Answers with the bytes of a file, streamed with its length; 404 when it cannot be opened.
void StreamFile(Call& call, httplib::Response& res, const std::string& path, const std::string& type);

} // namespace svc
