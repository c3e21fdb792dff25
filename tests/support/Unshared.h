#pragma once

#include <QList>

// A copy, made under the lock, of a list that another thread goes on
// appending to: the copy gets a buffer of its own. A plain copy would share
// the buffer, and once the copy is gone the appending thread grows that buffer
// in place after a relaxed look at its count, which orders nothing after the
// reads the copy made outside the lock.
template <typename T>
QList<T> Unshared(const QList<T>& list)
{
    return QList<T>(list.cbegin(), list.cend());
}
