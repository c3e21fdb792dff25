#pragma once

#include <QString>

// The eight display words of the size and drive formatters, in this order.
// The core keeps the French defaults until the GUI sends translated ones.
struct C_RJDisplayLabels {
    QString byteUnit = QStringLiteral("o");
    QString kiloUnit = QStringLiteral("Ko");
    QString megaUnit = QStringLiteral("Mo");
    QString gigaUnit = QStringLiteral("Go");
    QString localDisk = QStringLiteral("Disque local");
    QString removableDrive = QStringLiteral("Unité amovible");
    QString networkDrive = QStringLiteral("Lecteur réseau");
    QString localFolders = QStringLiteral("Dossiers locaux");
};
