#pragma once
// The background music: its voice and stream, the one running fade, and the swap to a new stream under a dip.

#include "engine/SceneTree.h"

#include <QObject>

#include <memory>

class AudioClip;
class AudioDevice;
class AudioVoice;
class Tween;

// A streamed clip (AudioClip::create_streamed) is fed every frame, paused or not. Fades run on the frame clock and keep running while the game is paused. A new fade stops
// the running one; a stream swap waiting inside a dip is done at once when that happens, so a
// later fade never leaves the old music playing.
class MusicPlayer : public QObject {
    Q_OBJECT

public:
    static constexpr double START_DB = -40.0;  // where a silent player starts before it fades in
    static constexpr double STOP_DB = -50.0;
    static constexpr double DIP_DB = -45.0;
    static constexpr double DIP_DOWN_SECONDS = 0.9;
    static constexpr double DIP_UP_SECONDS = 1.0;

    // The voice is named voice_name and starts at start_db, looping.
    MusicPlayer(const AudioDevice& device, const QString& voice_name, double start_db, QObject* parent = nullptr);

    // The stream the player is given the next time it starts.
    void set_stream(std::shared_ptr<const AudioClip> stream);
    bool has_stream() const { return _stream != nullptr; }

    // Gives the player the stream, starts it at START_DB when it is silent, and fades to
    // vol_db. False (and nothing happens) without a stream.
    bool play(double vol_db, double fade_seconds);
    void fade_to(double vol_db, double fade_seconds);
    // Fades to STOP_DB, then stops. Nothing when silent.
    void fade_out_and_stop(double fade_seconds);
    // Fades to DIP_DB, puts the new stream on and starts it from the beginning, then fades back
    // to the level the music was at or on its way to.
    void swap_under_dip(std::shared_ptr<const AudioClip> stream);

    bool is_playing() const;
    AudioVoice& voice() const { return *_voice; }
    // The level the music is at, or heading for while a fade runs.
    double target_db() const { return _target_db; }

private:
    // Stops the running fade (finishing a waiting swap) and returns a new tween for the next,
    // or nullptr without a frame clock (the change then happens at once).
    Tween* replace_fade();
    void finish_pending_swap();

    AudioVoice* _voice = nullptr;
    std::shared_ptr<const AudioClip> _stream;
    std::shared_ptr<const AudioClip> _pending_swap;
    NodeRef<Tween> _fade;
    double _target_db = 0.0;
};
