#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs tests/tools/rjframe.py, the independent frame decoder and encoder.
QString FrameToolDecode(const QByteArray& frame);               // its one output line
QStringList FrameToolDecodeAll(const QList<QByteArray>& frames);  // one line per frame
QByteArray FrameToolEncode(const QStringList& arguments);  // the frame it builds
