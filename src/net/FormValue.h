#pragma once

#include <QString>

// A value as it may stand in a form body "k=v&k2=v2": the bytes of its UTF-8
// text percent-encoded ("%C3%A9"), letters, digits and "-._~" unchanged. User
// text holding '&', '=', '+' or '%' then cannot change the fields the service reads.
QString FormValue(const QString& text);
