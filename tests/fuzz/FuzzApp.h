#pragma once
// What every fuzz target shares: a Qt application on the offscreen platform, a quiet console,
// a temporary per-user folder and an in-memory credential store, made once per process.

#include <QString>

namespace FuzzApp {

// Safe to call more than once; the first call makes the application.
void start(int* argc, char*** argv);
// The temporary per-user folder.
QString user_folder();

}  // namespace FuzzApp
