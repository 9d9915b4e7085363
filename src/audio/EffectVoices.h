#pragma once
// The pool of effect voices, made once and taken in turn: each effect plays on the next voice.

#include <QList>
#include <QObject>

#include <memory>

class AudioClip;
class AudioDevice;
class AudioVoice;

class EffectVoices : public QObject {
    Q_OBJECT

public:
    // The voices are named "<name_prefix><n>" with n from 0.
    EffectVoices(const AudioDevice& device, int count, const QString& name_prefix, QObject* parent = nullptr);

    // Plays the clip on the voice at the shared index, cutting off whatever that voice played,
    // and moves the index on (back to the first after the last).
    AudioVoice& play(const std::shared_ptr<const AudioClip>& clip, double volume_db, double pitch);

    // The voice the next effect takes.
    int index() const { return _index; }
    int count() const { return int(_voices.size()); }
    AudioVoice& voice(int i) const { return *_voices.at(i); }

private:
    QList<AudioVoice*> _voices;
    int _index = 0;
};
