#pragma once

#include "data/ToolScan.h"

#include <QString>

#include <functional>
#include <memory>

// The mail scanners live in a subsystem built after the core: the program
// installs a maker at start, and the backup and the size calculation create
// their mail scanners through it, each initialised with the selection file.
// Slots, in scanning order: 1 Outlook Express, 2 Windows Mail, 3 Outlook,
// 4 Thunderbird, 5 Eudora (slot 0 is the file scanner).
using MailScannerFactory = std::function<std::unique_ptr<C_RJToolScan>(int slot, const QString& selectionPath)>;

constexpr int kFirstMailSlot = 1;
constexpr int kLastMailSlot = 5;

void SetMailScannerFactory(MailScannerFactory factory);

// The slot's scanner, initialised; null (an empty slot) when no maker is installed.
std::unique_ptr<C_RJToolScan> MakeMailScanner(int slot, const QString& selectionPath);
