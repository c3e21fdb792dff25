#pragma once

#include <QString>

#include <cstddef>

// One default of the core settings. The table's order is the order of the keys
// in "config.cfg". A reply of the service may change only settable keys.
struct S_RJCoreDefault {
    const char* key;
    const char* value;           // null: filled at start (pass phrase, temporary folder)
    bool serviceSettable;
};

extern const S_RJCoreDefault kCoreDefaults[];
extern const std::size_t kCoreDefaultCount;

// True for a key of the defaults table that the service may set.
bool IsServiceSettableKey(const QString& key);
