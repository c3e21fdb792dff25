#pragma once

#include <QString>

class I_RJCommand;

// The core module's settings as the scheduler and the actions use them; each
// does nothing (or answers "") without the core module.
QString CoreSetting(const QString& key);
void SetCoreSetting(const QString& key, const QString& value);
bool SaveCoreSettings(); // enciphered; false when not saved whole

// The text of a command that has exactly one field, a text.
bool SingleText(const I_RJCommand& command, QString& text);
