#pragma once

// A notification-area backend for tests: it records what the icons ask of
// the desktop and keeps the way back for their activations.
#include "gui/TrayBackend.h"

#include <QImage>
#include <QList>
#include <QString>

struct TrayCall {
    QString op; // "Add", "Modify", "Remove"
    QImage icon;
    QString tip;
};

// What the icons asked of the desktop, and the way back for their activations.
struct TrayRecorder {
    QList<TrayCall> calls;
    I_RJTrayBackend::Activation activation;
};

class RecordingBackend : public I_RJTrayBackend {
public:
    explicit RecordingBackend(TrayRecorder& recorder) : m_recorder(recorder) {}
    void Add(const QPixmap& icon, const QString& tip) override
    {
        m_recorder.calls << TrayCall{"Add", icon.toImage(), tip};
    }
    void Modify(const QPixmap& icon, const QString& tip) override
    {
        m_recorder.calls << TrayCall{"Modify", icon.toImage(), tip};
    }
    void Remove() override { m_recorder.calls << TrayCall{"Remove", {}, {}}; }

private:
    TrayRecorder& m_recorder;
};
