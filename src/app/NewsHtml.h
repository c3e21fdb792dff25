#pragma once

#include <QString>
#include <QStringList>

// Rewrites the downloaded home page <name>.<ext> into <name>: each src="..."
// and background="..." value that is a safe relative name becomes
// <user data folder>news/<value>; returns those names in the order found (all
// src values of a line before its background values). Any other value stays
// as it was, is not returned and is logged. Empty list when the path has no
// extension or a file cannot be opened.
QStringList RewriteNewsHtml(const QString& path);

// A relative name of [A-Za-z0-9._-] segments joined by '/', never holding "..".
bool IsSafeNewsName(const QByteArray& name);
