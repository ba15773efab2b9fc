#pragma once
// Opening a file or a folder with the desktop's program for it.

#include <QString>

// Opens path (a file or a folder) with the program the desktop has for it;
// false when none could be started. On a desktop with xdg-open that is its
// answer: a desktop without a program for the file's type says so only
// through xdg-open's exit code, which QDesktopServices would not wait for.
// The window keeps painting while the answer is awaited.
bool OpenWithDesktopProgram(const QString& path);
