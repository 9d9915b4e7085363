#pragma once
// Every read and write of the player's session that the sign-in screen makes, in one place: the
// session itself belongs to NetworkManager, which the screen only asks.

#include <QString>

class AuthPlayerState {
public:
    AuthPlayerState() = delete;

    static inline const QString GUEST = QStringLiteral("guest");
    static inline const QString PHONE = QStringLiteral("phone");

    // Resumes a saved active session; true when one was found and it has a name.
    static bool resume_saved_session();
    // The name saved in settings.cfg [user] "nickname" ("" when none or no file).
    static QString saved_nickname();

    static QString nickname();
    static QString auth_provider();

    // Starts a guest session under this name and saves it; the server hears of the name without
    // being waited for. A guest has no e-mail address.
    static void sign_in_as_guest(const QString& nick);
    // The account adopted by a successful code check was saved by the reply; the session is
    // marked as a phone sign-in and saved again.
    static void adopt_phone_sign_in();
    // The account adopted by a successful Google check (already in the session) is saved.
    static void save_google_sign_in();

    static void change_scene_safely(const QString& scene_path);
};
