#pragma once

// The program's parts as the entry point assembles them (the core with its
// engine, the GUI module) in process, against the service stand-in with the
// demo account, the program folder prepared as the demo prepares it. A test
// runs its scenario once the window is up, then the program quits.
#include "RecordingTray.h"
#include "ServiceFixture.h"
#include "support/PlatformSeeds.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The demo account's cipher keys as the cipher takes them: their first
// eight characters each.
inline constexpr char kDemoKey1[] = "demo-cle";
inline constexpr char kDemoKey2[] = "demo-cle";

// `size` bytes of a generator seeded with `seed`, the same on every run.
QByteArray RandomBytes(int size, quint32 seed);

// The main window as it stands now, drawn afresh.
void SaveWindow(const QString& name);

// Answers the look's message box once it shows: a screenshot of the box,
// then a click on the button, as the user would; the box's text into `text`
// when given.
void AnswerBoxWhenShown(const QString& screenshot, int button, QString* text = nullptr);

// Opens the history and selects the newest run of the only day it shows, as
// a click would: the run's summary, once its row reads " : `kind`"
// ("Sauvegarde", "Restauration", "Suppression"); empty, with the test failed,
// when the newest run is not of that kind.
QString NewestRunSummary(const QString& kind);

class GuiProgramTest : public ServiceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file below `tree`, with its folders.
    void Put(const QString& relative, const QByteArray& bytes);
    // The program runs the scenario once its window is shown, the tray icon
    // in `idleTrayState` and (with `withNews`) the news page shown with its
    // pictures, then quits. `atStart` runs once both modules are built, before
    // either runs.
    void RunScenario(const std::function<void()>& scenario, int idleTrayState = 0,
                     const std::function<void()>& atStart = {}, bool withNews = true);
    QString CoreLog() const;
    bool LogHas(const QString& text) const;
    // The items the stand-in stored, rebuilt by backup_rebuild.py below the
    // returned folder (ends with '/'); its printout (one "reference path"
    // line per item) in `items` when given.
    QString RebuildStoredItems(QString* items = nullptr);

    QString tree;
    TrayRecorder recorder;
    RecordingPower power;
};
