#pragma once

#include <QString>

class C_RJBackNet;

// The journals of the logs folder that the service has not taken yet. Each is
// marked by an empty file of its name followed by ".unsent", made before the
// journal goes out and removed once the service took it, so that a program
// killed meanwhile leaves it marked. The service completes a journal's result
// (JNL_PROCESSING) when its run ends; one that arrives later is never
// completed: a marked journal shows, and goes, as the failure of its kind.
// One sending at a time in the process, so that no journal goes twice.
class C_RJUnsentJournals {
public:
    // Sends the logs folder's copy of the journal of the run that ends; kept
    // marked, and failed, when the service did not take it. Log lines begin
    // with `where`.
    static void SendRunJournal(C_RJBackNet& net, const QString& copy, const QString& where);
    // The same for a journal whose copy could not be written in the logs
    // folder: it goes from where the run wrote it (`journal`, taken away) and
    // is held in memory until the logs folder has room for it under the
    // copy's name (at a later reply, SendMarked), marked when the service did
    // not take it. A journal still held when the program ends is lost.
    static void SendUnkept(C_RJBackNet& net, const QString& journal, const QString& copy, const QString& where);
    // Once the service answered: the held journals written, then the marked
    // ones, oldest first, until one
    // fails. Nothing while another sending runs. The client's progress
    // reports stay off meanwhile.
    static void SendMarked(C_RJBackNet& net);
    // At the program's start: a marked journal still waiting for its result
    // was cut short in its sending, its run's end never reached the service.
    static void Repair();
};
