#pragma once

#include "platform/RegistryHive.h"

namespace plat {

// The file types of this system seen as the classes hive of the registry:
// for each suffix of a MIME type a key "." + suffix whose default value names
// the type (the first type wins for a shared suffix), and a key named after
// the type whose default value is its comment. Built once per process.
const RegistryHive& MimeClassesHive();

} // namespace plat
