#pragma once
// The audio output: one OpenAL Soft device with its context, and the master bus that everything plays through.

#include <QString>

#include <memory>

struct ALCdevice_struct;
struct ALCcontext_struct;

// Only one device is open at a time in the process: its context is the current OpenAL context.
// When no output can be opened (a machine without sound) the device stays closed and every
// clip and voice made on it keeps its state without making a sound.
class AudioDevice {
public:
    // The sources (voices) the output is made for: what the sound service plays at once, with
    // room to spare. A voice made past them stays silent.
    static constexpr int MAX_MONO_SOURCES = 32;
    static constexpr int MAX_STEREO_SOURCES = 8;

    // An empty name opens the system's default output.
    explicit AudioDevice(const QString& device_name = {});
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool is_open() const { return _context != nullptr; }
    QString name() const { return _name; }

    // Muting silences the whole output; voices keep playing unheard.
    void set_master_muted(bool muted);
    bool is_master_muted() const { return _muted; }

    // Expires when the device closes: clips and voices check it before touching OpenAL, so one
    // that outlives its device never frees a name that belongs to a later one.
    std::weak_ptr<const void> liveness() const { return _alive; }

private:
    ALCdevice_struct* _device = nullptr;
    ALCcontext_struct* _context = nullptr;
    QString _name;
    bool _muted = false;
    std::shared_ptr<const void> _alive;
};
