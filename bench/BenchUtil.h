#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Median wall time in seconds of `runs` calls of fn, each after an untimed
// call of setUp when given.
double MedianSeconds(const std::function<void()>& fn, int runs = 5, const std::function<void()>& setUp = {});

// Median wall time of an outside command (program and arguments, no shell);
// its standard output goes to `output` from the last run when given.
double MedianCommandSeconds(const QString& program, const QStringList& args, int runs = 5,
                            QByteArray* output = nullptr);

// Replaces the file with the bytes (bench set-up; no error handling).
void WriteFile(const QString& path, const QByteArray& bytes);

// Points the program's folders and the user's home at fresh folders below
// `root` (one per variable, named after it), so a run touches nothing else.
void UseFreshFolders(const QString& root);

// Prints "name ours_s ref_s ratio target".
void PrintResult(const char* name, double ours, double ref, double target);
