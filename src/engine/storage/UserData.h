#pragma once
// The per-user data folder: where settings, caches and the credential file live.

#include <QString>

class UserData {
public:
    UserData() = delete;

    // The folder itself (created on first use); empty when it cannot be created.
    static QString dir();

    // The absolute path of a file inside the folder ("settings.cfg", "audio_cache/lobby_theme.mp3").
    // A relative path that is empty, absolute or climbs out with ".." is refused: empty result.
    static QString path(const QString& relative);

    // Creates a sub-folder (one or more segments) and returns its absolute path; empty on failure.
    static QString ensure_subdir(const QString& name);

    // Tests point the folder somewhere temporary; the reset goes back to the platform's folder.
    static void set_root_for_tests(const QString& root);
    static void reset_root_for_tests();
    static QString root_for_tests();
};
