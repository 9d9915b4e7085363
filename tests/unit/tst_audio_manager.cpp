// The sound service on a stepped frame clock: effect voices taken in turn with each effect's
// minimum gap, volumes and pitches, the chime, the music and ambience fades, missing sounds,
// the saved mute switch, and the click of every button once per press.

#include "audio/AudioManager.h"
#include "audio/ButtonClickSounds.h"
#include "audio/LobbyMusicCheck.h"
#include "engine/SceneTree.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioVoice.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/ConfigFile.h"
#include "support/LogCapture.h"
#include "support/TempUserData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// These names are relative to the packaged audio folder. sounds_without() copies from this list,
// so a packaged sound left out of it would be absent from the folder in each row, not just in the
// row that names it.
const QStringList SOUND_FILES{QStringLiteral("ui_click.wav"), QStringLiteral("snow_ambient.wav"),
                              QStringLiteral("snowball_impact.mp3"), QStringLiteral("snow_footsteps.mp3"),
                              QStringLiteral("lobby_theme.mp3")};

// A resource that can't be read gives empty bytes instead of an error, so a wrong name shows up
// later as a failed comparison.
QByteArray resource(const QString& name)
{
    return AtomicFile::read(QStringLiteral(":/assets/audio/") + name).value_or(QByteArray());
}

// A file that doesn't exist reads the same as an empty one. Tests that write no file rely on this
// when they compare the path with an empty QByteArray afterwards.
QByteArray file_bytes(const QString& path)
{
    return AtomicFile::read(path).value_or(QByteArray());
}

// A null voice or a voice without a clip gives an empty string, so a comparison fails with a
// readable message instead of crashing.
QString clip_name(const AudioVoice* voice)
{
    return voice && voice->clip() ? voice->clip()->name() : QString();
}

}  // namespace

// Qt Test runs init() and cleanup() around each data row, so rows share no service, clock or
// folder. A test prepares its files, calls start(), moves the clock by hand, then finds voices by
// object name and reads their state.
class TestAudioManager : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void effects_keep_their_minimum_gap_data();
    void effects_keep_their_minimum_gap();
    void effects_play_at_their_volume_and_pitch_data();
    void effects_play_at_their_volume_and_pitch();
    void ninth_effect_cuts_off_the_first();
    void chime_plays_two_notes_on_consecutive_voices_data();
    void chime_plays_two_notes_on_consecutive_voices();
    void missing_sound_silences_only_its_user_data();
    void missing_sound_silences_only_its_user();
    void works_without_an_audio_device();

    void music_fades_in_at_start_and_ambience_loops();
    void music_level_follows_the_screens_data();
    void music_level_follows_the_screens();
    void stop_bgm_fades_out_unless_started_again_data();
    void stop_bgm_fades_out_unless_started_again();
    void ambience_fades_out_unless_started_again_data();
    void ambience_fades_out_unless_started_again();
    void cached_music_is_used_from_10000_bytes_data();
    void cached_music_is_used_from_10000_bytes();

    void mute_round_trip_keeps_other_settings();
    void mute_state_at_start_data();
    void mute_state_at_start();

    void buttons_click_on_press_data();
    void buttons_click_on_press();
    void presses_count_once_per_press_data();
    void presses_count_once_per_press();

private:
    // Files that the service reads while starting, such as settings, cache and sounds, must be in
    // place before this call. The returned reference is valid until cleanup().
    AudioManager& start(AudioManager::Settings settings = {});
    // Looks the voice up among the service's children and returns null if no child has that name.
    // The service owns the voice, so don't keep the pointer past cleanup().
    AudioVoice* voice(const QString& name) const;
    AudioVoice* sfx(int i) const { return voice(QStringLiteral("SFXPlayer_%1").arg(i)); }
    // Every effect voice's play count added up: how many effects were accepted.
    int effect_plays() const;
    void call(const QString& effect, double offset_db = 0.0);
    // A folder with every packaged sound except the one named.
    QString sounds_without(const QString& missing);

    // The order of these four members matters: they are destroyed in reverse, so the service goes
    // first and the user data last, as in cleanup().
    std::unique_ptr<TempUserData> _user_data;
    std::unique_ptr<QTemporaryDir> _sounds;
    std::unique_ptr<SceneTree> _tree;
    std::unique_ptr<AudioManager> _audio;
    LogCapture _log;
};

void TestAudioManager::init()
{
    _user_data = std::make_unique<TempUserData>();
    QVERIFY(_user_data->is_valid());
    // With a manual clock, time moves only when a test advances it, so gaps and fades come out the
    // same on slow and fast machines.
    _tree = std::make_unique<SceneTree>(SceneTree::ClockMode::Manual);
    // The capture lives as long as the whole test object. Without this, a line logged in one row
    // could satisfy a check in the next.
    _log.clear();
}

void TestAudioManager::cleanup()
{
    // The service goes first, while the clock and the folders it was started with still exist.
    // Resetting an empty pointer does nothing, so tests that never call start() pass through here
    // too.
    _audio.reset();
    _tree.reset();
    _sounds.reset();
    _user_data.reset();
}

AudioManager& TestAudioManager::start(AudioManager::Settings settings)
{
    // No server check here: that runs against the peer server in the integration tests.
    if (!settings.music_server_url) {
        settings.music_server_url = QString();
    }
    // The new service is built before the assignment destroys an earlier one. Call start() once
    // per row, or two services exist for a moment.
    _audio = std::make_unique<AudioManager>(settings);
    return *_audio;
}

AudioVoice* TestAudioManager::voice(const QString& name) const
{
    return _audio->findChild<AudioVoice*>(name);
}

// Counts starts, not sounds still playing, so an effect that was cut off by a later one stays in
// the sum. The music and ambience voices are not included.
int TestAudioManager::effect_plays() const
{
    int plays = 0;
    for (int i = 0; i < AudioManager::MAX_SFX_PLAYERS; ++i) {
        plays += sfx(i)->plays();
    }
    return plays;
}

void TestAudioManager::call(const QString& effect, double offset_db)
{
    if (effect == QLatin1String("click")) {
        _audio->play_click(offset_db);
    } else if (effect == QLatin1String("flat click")) {
        _audio->play_click(offset_db, false);
    } else if (effect == QLatin1String("impact")) {
        _audio->play_snowball_impact(offset_db);
    } else if (effect == QLatin1String("walk")) {
        _audio->play_footstep(false, offset_db);
    } else if (effect == QLatin1String("sprint")) {
        _audio->play_footstep(true, offset_db);
    } else {
        // QFAIL returns from this helper alone. The row is marked as failed, but the calling test
        // runs on to its next line.
        QFAIL(qPrintable("unknown effect " + effect));
    }
}

QString TestAudioManager::sounds_without(const QString& missing)
{
    // The folder is held in a member because a local QTemporaryDir would delete it on return and
    // leave the caller with a path to nothing.
    _sounds = std::make_unique<QTemporaryDir>();
    for (const QString& name : SOUND_FILES) {
        // Naming one sound writes the other four, and "*" writes none, which leaves an empty
        // folder.
        if (name != missing && missing != QLatin1String("*")) {
            AtomicFile::write(_sounds->filePath(name), resource(name));
        }
    }
    return _sounds->path();
}

// --- effects ---

void TestAudioManager::effects_keep_their_minimum_gap_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("sounds");

    // The rows come in pairs around each limit. One click after 20 ms is dropped and one after 30
    // ms is played, so the click's minimum gap must lie above 20 ms and no higher than 30 ms.
    QTest::newRow("two clicks 20 ms apart: one sound") << "click" << "click" << 0.02 << 1;
    QTest::newRow("two clicks 30 ms apart: two sounds") << "click" << "click" << 0.03 << 2;
    QTest::newRow("two impacts 30 ms apart: one sound") << "impact" << "impact" << 0.03 << 1;
    QTest::newRow("two impacts 35 ms apart: two sounds") << "impact" << "impact" << 0.035 << 2;
    QTest::newRow("walking steps 0.4 s apart: one sound") << "walk" << "walk" << 0.4 << 1;
    QTest::newRow("walking steps 0.42 s apart: two sounds") << "walk" << "walk" << 0.42 << 2;
    QTest::newRow("sprint steps 0.25 s apart: one sound") << "sprint" << "sprint" << 0.25 << 1;
    QTest::newRow("sprint steps 0.28 s apart: two sounds") << "sprint" << "sprint" << 0.28 << 2;
    // The kind of the second step decides which gap applies. After 0.3 s a sprint step is past its
    // own limit (0.28 s is enough), while a walking step is not (0.4 s is still too short).
    QTest::newRow("sprint step 0.3 s after a walking step: two sounds") << "walk" << "sprint" << 0.3 << 2;
    QTest::newRow("walking step 0.3 s after a sprint step: one sound") << "sprint" << "walk" << 0.3 << 1;
    // Clicks, impacts and steps keep separate gaps, so a different effect may follow with no time
    // in between.
    QTest::newRow("click at once after an impact: two sounds") << "impact" << "click" << 0.0 << 2;
    QTest::newRow("step at once after a click: two sounds") << "click" << "walk" << 0.0 << 2;
}

void TestAudioManager::effects_keep_their_minimum_gap()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(double, gap);
    QFETCH(int, sounds);

    start();
    _tree->advance_seconds(1.0);
    call(first);
    // For a gap of 0 both calls fall in the same frame, and the clock is left alone because gap /
    // 4 would be a step of no length. Otherwise the gap is split into four equal frames, such as 4
    // x 5 ms for 20 ms.
    if (gap > 0.0) {
        _tree->advance_seconds(gap, gap / 4);
    }
    call(second);
    QCOMPARE(effect_plays(), sounds);
}

void TestAudioManager::effects_play_at_their_volume_and_pitch_data()
{
    QTest::addColumn<QString>("effect");
    QTest::addColumn<double>("offset_db");
    QTest::addColumn<QString>("clip");
    QTest::addColumn<double>("volume_db");
    QTest::addColumn<double>("min_pitch");
    QTest::addColumn<double>("max_pitch");

    // The expected volume is the effect's own level plus the offset: -4 with an offset of -6 gives
    // -10, and the sprint step's -10.5 with +2 gives -8.5.
    QTest::newRow("click") << "click" << 0.0 << "ui_click.wav" << -4.0 << 0.97 << 1.03;
    QTest::newRow("click 6 dB quieter") << "click" << -6.0 << "ui_click.wav" << -10.0 << 0.97 << 1.03;
    // Equal bounds demand a pitch of exactly 1.0, while the other rows accept a range because the
    // pitch varies from play to play.
    QTest::newRow("click without pitch variation") << "flat click" << 0.0 << "ui_click.wav" << -4.0 << 1.0 << 1.0;
    QTest::newRow("impact") << "impact" << 0.0 << "snowball_impact.mp3" << -1.5 << 0.95 << 1.05;
    QTest::newRow("walking step") << "walk" << 0.0 << "snow_footsteps.mp3" << -12.5 << 0.92 << 1.05;
    QTest::newRow("sprint step") << "sprint" << 0.0 << "snow_footsteps.mp3" << -10.5 << 1.1 << 1.25;
    QTest::newRow("sprint step 2 dB louder") << "sprint" << 2.0 << "snow_footsteps.mp3" << -8.5 << 1.1 << 1.25;
}

void TestAudioManager::effects_play_at_their_volume_and_pitch()
{
    QFETCH(QString, effect);
    QFETCH(double, offset_db);
    QFETCH(QString, clip);
    QFETCH(double, volume_db);
    QFETCH(double, min_pitch);
    QFETCH(double, max_pitch);

    start();
    // Two rounds over every voice, beyond every gap: each sound lands on its own voice.
    for (int i = 0; i < 2 * AudioManager::MAX_SFX_PLAYERS; ++i) {
        call(effect, offset_db);
        AudioVoice* used = sfx(i % AudioManager::MAX_SFX_PLAYERS);
        // The remainder picks the voice and the quotient the round. At i = MAX_SFX_PLAYERS they
        // are 0 and 1, so voice 0 is used again and must have played twice.
        QCOMPARE(used->plays(), i / AudioManager::MAX_SFX_PLAYERS + 1);
        QCOMPARE(clip_name(used), clip);
        // QCOMPARE allows for rounding when it compares doubles, so a level worked out by adding
        // an offset still matches the literal.
        QCOMPARE(used->volume_db(), volume_db);
        QVERIFY2(used->pitch_scale() >= min_pitch && used->pitch_scale() <= max_pitch,
                 qPrintable(QString::number(used->pitch_scale())));
        // Half a second is longer than the longest gap in use, the walking step's, which has
        // passed by 0.42 s. A shorter wait would drop steps and put the voice index out of step
        // with i.
        _tree->advance_seconds(0.5);
    }
}

void TestAudioManager::ninth_effect_cuts_off_the_first()
{
    start();
    // Counted before the first effect, to be compared with the count after all voices have been
    // used.
    const int voices = _audio->findChildren<AudioVoice*>().size();
    for (int i = 0; i < AudioManager::MAX_SFX_PLAYERS; ++i) {
        _audio->play_click();
        // One frame of 50 ms is beyond the click's gap, so each click is accepted and takes the
        // next voice. A dropped click would leave a voice free for the impact.
        _tree->advance(0.05);
    }
    _audio->play_snowball_impact();

    QCOMPARE(sfx(0)->plays(), 2);
    QCOMPARE(clip_name(sfx(0)), QStringLiteral("snowball_impact.mp3"));
    // The other voices must be untouched: the impact takes the voice whose turn it is and doesn't
    // stop the rest.
    for (int i = 1; i < AudioManager::MAX_SFX_PLAYERS; ++i) {
        QCOMPARE(sfx(i)->plays(), 1);
        QCOMPARE(clip_name(sfx(i)), QStringLiteral("ui_click.wav"));
    }
    // No voice is made while sounds play.
    QCOMPARE(_audio->findChildren<AudioVoice*>().size(), voices);
    // The two extra voices are BGMPlayer and AmbientMusicPlayer, which stay outside the rotation
    // of effects.
    QCOMPARE(voices, AudioManager::MAX_SFX_PLAYERS + 2);
}

void TestAudioManager::chime_plays_two_notes_on_consecutive_voices_data()
{
    QTest::addColumn<bool>("paused");
    QTest::newRow("while playing") << false;
    QTest::newRow("while the game is paused") << true;
}

void TestAudioManager::chime_plays_two_notes_on_consecutive_voices()
{
    QFETCH(bool, paused);

    start();
    // The pause is set before the chime, so the paused row shows that the second note's delay
    // keeps running while the game stands still.
    _tree->set_paused(paused);
    _audio->play_notification_chime();
    // The first note sounds within the call itself, before the clock has moved.
    QCOMPARE(sfx(0)->plays(), 1);
    QCOMPARE(clip_name(sfx(0)), QStringLiteral("ui_click.wav"));
    QCOMPARE(sfx(0)->volume_db(), -2.5);
    QCOMPARE(sfx(0)->pitch_scale(), 1.28);

    // Two frames of 50 ms reach 0.1 s with no second note, and the next 20 ms frame brings it. The
    // delay therefore lies above 0.1 s and is at most 0.12 s.
    _tree->advance_seconds(0.1, 0.05);
    QCOMPARE(sfx(1)->plays(), 0);
    _tree->advance(0.02);
    QCOMPARE(sfx(1)->plays(), 1);
    QCOMPARE(clip_name(sfx(1)), QStringLiteral("ui_click.wav"));
    // The second note uses the same clip but is 1 dB louder and higher. Both pitches are fixed, so
    // they are compared exactly and not against a range.
    QCOMPARE(sfx(1)->volume_db(), -1.5);
    QCOMPARE(sfx(1)->pitch_scale(), 1.62);

    // A chime has no gap of its own, and a click right after it still sounds.
    _audio->play_notification_chime();
    _audio->play_click();
    // The four are the first chime's two notes, the second chime's first note and the click. The
    // clock hasn't moved since, so the second chime's other note is still waiting.
    QCOMPARE(effect_plays(), 4);
}

void TestAudioManager::missing_sound_silences_only_its_user_data()
{
    QTest::addColumn<QString>("missing");  // "*": every sound
    QTest::addColumn<bool>("clicks");
    QTest::addColumn<QString>("impact_clip");
    QTest::addColumn<double>("impact_max_pitch");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<bool>("ambience");
    QTest::addColumn<bool>("music");

    QTest::newRow("no click: clicks and chimes are silent") << "ui_click.wav" << false << "snowball_impact.mp3" << 1.05
                                                            << true << true << true;
    // The limit of 0.68 is well below 0.97, the lowest pitch of an ordinary click, so a click
    // played at its normal pitch would fail this row.
    QTest::newRow("no impact: the click stands in, played low") << "snowball_impact.mp3" << true << "ui_click.wav"
                                                                << 0.68 << true << true << true;
    QTest::newRow("no footsteps: steps are silent") << "snow_footsteps.mp3" << true << "snowball_impact.mp3" << 1.05
                                                    << false << true << true;
    QTest::newRow("no ambience: ambience is silent") << "snow_ambient.wav" << true << "snowball_impact.mp3" << 1.05
                                                     << true << false << true;
    QTest::newRow("no theme: no music") << "lobby_theme.mp3" << true << "snowball_impact.mp3" << 1.05 << true << true
                                        << false;
    QTest::newRow("no sounds at all: silence") << "*" << false << "" << 0.0 << false << false << false;
}

void TestAudioManager::missing_sound_silences_only_its_user()
{
    QFETCH(QString, missing);
    QFETCH(bool, clicks);
    QFETCH(QString, impact_clip);
    QFETCH(double, impact_max_pitch);
    QFETCH(bool, steps);
    QFETCH(bool, ambience);
    QFETCH(bool, music);

    AudioManager::Settings settings;
    // The folder must be filled before start(), and it stays in place until cleanup().
    settings.sounds_dir = sounds_without(missing);
    start(settings);
    _tree->advance_seconds(1.2);

    QCOMPARE(voice(QStringLiteral("AmbientMusicPlayer"))->is_playing(), ambience);
    QCOMPARE(voice(QStringLiteral("BGMPlayer"))->is_playing(), music);
    _audio->set_in_game_music(true);  // without music this starts nothing
    _tree->advance_seconds(1.2);
    QCOMPARE(voice(QStringLiteral("BGMPlayer"))->is_playing(), music);

    // A running total, because play counts never go back. With all effects present it grows to 1
    // after the click, 3 after the chime and 4 after the step.
    int expected = 0;
    _audio->play_click();
    expected += clicks ? 1 : 0;
    QCOMPARE(effect_plays(), expected);
    _audio->play_notification_chime();
    // The wait lets the chime's second note sound, which takes up to 0.12 s. Without it the chime
    // would add one play instead of two.
    _tree->advance_seconds(0.2);
    expected += clicks ? 2 : 0;
    QCOMPARE(effect_plays(), expected);

    _audio->play_footstep();
    expected += steps ? 1 : 0;
    QCOMPARE(effect_plays(), expected);

    // The impact comes last because its voice is worked out from how many effects were accepted
    // before it.
    _audio->play_snowball_impact();
    if (impact_clip.isEmpty()) {
        QCOMPARE(effect_plays(), expected);
        return;
    }
    QCOMPARE(effect_plays(), expected + 1);
    // Silent effects take no voice, so the impact's index equals the number of plays so far.
    // Without the click sound just the step has played, and the impact is on SFXPlayer_1.
    AudioVoice* hit = sfx(expected % AudioManager::MAX_SFX_PLAYERS);
    QCOMPARE(clip_name(hit), impact_clip);
    QVERIFY(hit->pitch_scale() <= impact_max_pitch);
}

void TestAudioManager::works_without_an_audio_device()
{
    AudioManager::Settings settings;
    // The name is chosen to match no output on the machine running the test.
    settings.audio_device = QStringLiteral("Kelvora test: no such output");
    start(settings);
    _tree->advance_seconds(1.0);

    AudioVoice* music = voice(QStringLiteral("BGMPlayer"));
    // Playing state and volume follow the clock, so the fade-in must reach the lobby level after 1
    // s even with no output to play on.
    QVERIFY(music->is_playing());
    QCOMPARE(music->volume_db(), AudioManager::BGM_LOBBY_DB);
    _audio->play_click();
    _audio->play_snowball_impact();
    // The click took voice 0, so the impact is on voice 1, as it would be with a working device.
    QCOMPARE(clip_name(sfx(1)), QStringLiteral("snowball_impact.mp3"));
    // toggle_mute() returns the new state: muted after the first call, sound on after the second.
    QVERIFY(_audio->toggle_mute());
    QVERIFY(!_audio->toggle_mute());
}

// --- music and ambience ---

void TestAudioManager::music_fades_in_at_start_and_ambience_loops()
{
    start();
    AudioVoice* music = voice(QStringLiteral("BGMPlayer"));
    AudioVoice* ambience = voice(QStringLiteral("AmbientMusicPlayer"));
    QVERIFY(music->is_playing());
    QVERIFY(music->is_looping());
    QCOMPARE(clip_name(music), QStringLiteral("lobby_theme.mp3"));
    // Read before the clock moves, this is the level the fade-in starts from.
    QCOMPARE(music->volume_db(), -40.0);
    QVERIFY(ambience->is_playing());
    QVERIFY(ambience->is_looping());
    QCOMPARE(clip_name(ambience), QStringLiteral("snow_ambient.wav"));
    // The ambience has no fade-in and stands at its target level from the start.
    QCOMPARE(ambience->volume_db(), AudioManager::AMBIENT_TARGET_DB);

    _tree->advance_seconds(0.5);
    // The fade is linear in decibels and lasts 1 s. Half-way from -40 to -9 is -40 + 31 / 2 =
    // -24.5.
    QVERIFY2(qAbs(music->volume_db() - -24.5) < 0.01, qPrintable(QString::number(music->volume_db())));
    _tree->advance_seconds(0.5);
    QCOMPARE(music->volume_db(), AudioManager::BGM_LOBBY_DB);
    // The whole line must match, number format included. A change to the lobby or ambience level
    // also means changing the figures in these two texts.
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] BGM playing (Target Vol: -9.0 dB).")));
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] Arena ambient playing successfully (Vol: -14.0 dB).")));
}

void TestAudioManager::music_level_follows_the_screens_data()
{
    QTest::addColumn<QList<bool>>("screens");  // in_game for each screen opened in turn
    QTest::addColumn<double>("halfway_db");
    QTest::addColumn<double>("final_db");

    // Half-way between the lobby's -9 and the match level of -20 is -14.5, measured 0.6 s into a
    // fade of 1.2 s.
    QTest::newRow("arena opens: match level") << QList<bool>{true} << -14.5 << -20.0;
    // The first screen's fade runs to its end at -20 before the second begins, so the way back
    // passes the same middle value.
    QTest::newRow("back in the lobby: lobby level") << QList<bool>{true, false} << -14.5 << -9.0;
    // The music is already at the lobby level, so the half-way reading must equal the final one.
    QTest::newRow("lobby opens again: stays at the lobby level") << QList<bool>{false} << -9.0 << -9.0;
}

void TestAudioManager::music_level_follows_the_screens()
{
    QFETCH(QList<bool>, screens);
    QFETCH(double, halfway_db);
    QFETCH(double, final_db);

    start();
    // Lets the fade-in finish, so that the first level change starts from -9 and not from
    // somewhere on the way up.
    _tree->advance_seconds(1.0);
    AudioVoice* music = voice(QStringLiteral("BGMPlayer"));
    const int plays = music->plays();
    for (int i = 0; i < screens.size(); ++i) {
        _audio->set_in_game_music(screens[i]);
        _tree->advance_seconds(0.6);
        // The half-way level in the data belongs to the last screen; earlier screens just set the
        // starting point.
        if (i + 1 == screens.size()) {
            QVERIFY2(qAbs(music->volume_db() - halfway_db) < 0.01, qPrintable(QString::number(music->volume_db())));
        }
        // Completes the 1.2 s of the fade before the next screen opens or the final level is read.
        _tree->advance_seconds(0.6);
    }
    QCOMPARE(music->volume_db(), final_db);
    // A level change never restarts the music.
    QCOMPARE(music->plays(), plays);
    QVERIFY(music->is_playing());
}

void TestAudioManager::stop_bgm_fades_out_unless_started_again_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<double>("final_db");
    QTest::addColumn<int>("plays");  // how often the music started in all

    QTest::newRow("stop: silent after 0.8 s") << "nothing" << false << -50.0 << 1;
    // A play count of 1 means that the fade was turned round on the running music and the theme
    // did not start over.
    QTest::newRow("play again half-way: keeps playing") << "play_bgm" << true << -9.0 << 1;
    // Here the stop has completed, so opening the arena must start the theme a second time, which
    // makes the count 2.
    QTest::newRow("arena opens after the stop: starts again at the match level") << "arena" << true << -20.0 << 2;
}

void TestAudioManager::stop_bgm_fades_out_unless_started_again()
{
    QFETCH(QString, then);
    QFETCH(bool, playing);
    QFETCH(double, final_db);
    QFETCH(int, plays);

    start();
    _tree->advance_seconds(1.0);
    AudioVoice* music = voice(QStringLiteral("BGMPlayer"));
    _audio->stop_bgm();
    _tree->advance_seconds(0.4);
    // At 0.4 s the fade-out is half done: the music still runs, but is already below the match
    // level of -20.
    QVERIFY(music->is_playing());
    QVERIFY(music->volume_db() < -20.0);
    if (then == QLatin1String("play_bgm")) {
        _audio->play_bgm();
    }
    // This brings the time since the stop to 0.9 s, past the 0.8 s fade. If play_bgm() had left
    // the old fade running, the music would be silent by now.
    _tree->advance_seconds(0.5);
    if (then == QLatin1String("arena")) {
        // The music has to be fully stopped first, or the call below would change the level of
        // running music instead of starting it.
        QVERIFY(!music->is_playing());
        _audio->set_in_game_music(true);
        // A new start fades in from -40 again, this time towards the match level.
        QCOMPARE(music->volume_db(), -40.0);
    }
    _tree->advance_seconds(1.2);
    QCOMPARE(music->is_playing(), playing);
    QCOMPARE(music->volume_db(), final_db);
    QCOMPARE(music->plays(), plays);
}

void TestAudioManager::ambience_fades_out_unless_started_again_data()
{
    QTest::addColumn<bool>("started_again");
    QTest::newRow("stopped: silent after 0.5 s") << false;
    QTest::newRow("started again while fading: keeps playing at -14 dB") << true;
}

void TestAudioManager::ambience_fades_out_unless_started_again()
{
    QFETCH(bool, started_again);

    start();
    AudioVoice* ambience = voice(QStringLiteral("AmbientMusicPlayer"));
    _audio->stop_arena_ambient();
    // Half of the 0.5 s fade-out, so the ambience is quieter but has not stopped.
    _tree->advance_seconds(0.25);
    QVERIFY(ambience->volume_db() < AudioManager::AMBIENT_TARGET_DB);
    QVERIFY(ambience->is_playing());
    if (started_again) {
        _audio->play_arena_ambient();
    }
    // 0.75 s have now passed since the stop. A fade-out that was still active after the restart
    // would have ended and silenced the voice.
    _tree->advance_seconds(0.5);
    QCOMPARE(ambience->is_playing(), started_again);
    QCOMPARE(ambience->volume_db(), started_again ? AudioManager::AMBIENT_TARGET_DB : -50.0);
    // One play in both rows: starting again during the fade raises the level of the running loop
    // and doesn't begin it anew.
    QCOMPARE(ambience->plays(), 1);
}

void TestAudioManager::cached_music_is_used_from_10000_bytes_data()
{
    QTest::addColumn<QByteArray>("cache");
    QTest::addColumn<bool>("used");

    const QByteArray theme = resource(QStringLiteral("lobby_theme.mp3"));
    // Empty bytes mean that the test writes no cache file at all.
    QTest::newRow("no cache: the packaged theme") << QByteArray() << false;
    // This row and the next hold the same MP3 data cut one byte apart, so nothing but the size
    // limit separates them.
    QTest::newRow("9 999 bytes: the packaged theme") << theme.left(9999) << false;
    QTest::newRow("10 000 bytes: the cached file") << theme.left(10000) << true;
    QTest::newRow("whole cached file") << theme << true;
    QTest::newRow("cached WAV: the packaged theme") << resource(QStringLiteral("snow_ambient.wav")) << false;
    // 13 characters repeated 1000 times make 13,000 bytes. The page is over the size limit, so it
    // must be turned down for its content.
    QTest::newRow("cached web page: the packaged theme") << QByteArray("<html></html>").repeated(1000) << false;
    QByteArray noisy = theme;
    // 20,000 bytes are overwritten with as many others, so the noise changes neither the start of
    // the file nor its size.
    noisy.replace(theme.size() / 2, 20000, QByteArray(20000, '\x5a'));
    QTest::newRow("noise in the middle: the cached file, played up to the noise") << noisy << true;
    QTest::newRow("web page after an MP3's first 10 000 bytes: the cached file")
        << theme.left(10000) + QByteArray("<html></html>").repeated(1000) << true;
    // More than a download may bring (16 MB) is not a file the client wrote.
    QTest::newRow("16 MB and one byte: the packaged theme")
        << theme + QByteArray(16 * 1024 * 1024 + 1 - theme.size(), '\0') << false;
}

void TestAudioManager::cached_music_is_used_from_10000_bytes()
{
    QFETCH(QByteArray, cache);
    QFETCH(bool, used);

    const QString path = LobbyMusicCheck::cache_path();
    // The cache has to be written before start(), because the service picks its theme while it is
    // being built.
    if (!cache.isEmpty()) {
        QVERIFY(AtomicFile::write(path, cache));
    }
    start();
    AudioVoice* music = voice(QStringLiteral("BGMPlayer"));
    QVERIFY(music->is_playing());
    // A cached clip is named by its full path and the packaged one by its bare file name, so the
    // name tells which was loaded.
    QCOMPARE(clip_name(music), used ? path : QStringLiteral("lobby_theme.mp3"));
    // The size is a whole number of KB, rounded down: 10,000 bytes are logged as 9 KB. Rows that
    // use the packaged theme must not log this line.
    const QString loaded = QStringLiteral("[AudioManager] Loaded cached BGM (%1 KB) from %2").arg(cache.size() / 1024).arg(path);
    QCOMPARE(_log.lines().contains(loaded), used);
    // The cache is only read.
    QCOMPARE(file_bytes(path), cache);
}

// --- mute ---

void TestAudioManager::mute_round_trip_keeps_other_settings()
{
    const QString settings_path = _user_data->file(QStringLiteral("settings.cfg"));
    // The two values belong to other sections, so they show whether saving the mute switch
    // rewrites the file without losing them.
    QVERIFY(ConfigFile::update(settings_path, [](ConfigFile& config) {
        config.set_value(QStringLiteral("locale"), QStringLiteral("lang"), QStringLiteral("en"));
        config.set_value(QStringLiteral("network"), QStringLiteral("server_port"), 5100);
    }));

    start();
    // The spy records from here on, so it must exist before the first toggle.
    QSignalSpy changed(_audio.get(), &AudioManager::mute_changed);
    QVERIFY(!_audio->is_muted());

    QVERIFY(_audio->toggle_mute());
    QVERIFY(_audio->is_muted());
    ConfigFile saved;
    QCOMPARE(saved.load(settings_path), ConfigFile::LoadResult::Ok);
    QCOMPARE(saved.get_value(QStringLiteral("audio"), QStringLiteral("muted")), QVariant(true));

    QVERIFY(!_audio->toggle_mute());
    QVERIFY(!_audio->is_muted());
    // One signal per toggle, each carrying the new state.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QCOMPARE(changed.at(1).at(0).toBool(), false);

    // The object still holds what it read after the first toggle, so the file has to be loaded
    // again to see the second.
    QCOMPARE(saved.load(settings_path), ConfigFile::LoadResult::Ok);
    QCOMPARE(saved.get_value(QStringLiteral("audio"), QStringLiteral("muted")), QVariant(false));
    QCOMPARE(saved.get_text(QStringLiteral("locale"), QStringLiteral("lang")), QStringLiteral("en"));
    QCOMPARE(saved.get_int(QStringLiteral("network"), QStringLiteral("server_port")), 5100);
    QVERIFY(_log.lines().contains(QStringLiteral("[AudioManager] Mute state changed: is_muted=false")));
}

void TestAudioManager::mute_state_at_start_data()
{
    QTest::addColumn<QByteArray>("settings");  // empty: no file
    QTest::addColumn<bool>("muted");

    // Builds the file through ConfigFile and returns its bytes, because the temporary folder is
    // gone when the lambda returns. Qt Test calls data functions before init(), so _user_data
    // can't be used here.
    const auto file_with = [](const std::function<void(ConfigFile&)>& fill) {
        ConfigFile config;
        fill(config);
        QTemporaryDir dir;
        config.save(dir.filePath(QStringLiteral("s.cfg")));
        return file_bytes(dir.filePath(QStringLiteral("s.cfg")));
    };
    QTest::newRow("no settings file: sound on") << QByteArray() << false;
    QTest::newRow("saved muted: starts muted") << file_with([](ConfigFile& c) {
        c.set_value(QStringLiteral("audio"), QStringLiteral("muted"), true);
    }) << true;
    QTest::newRow("saved unmuted: sound on") << file_with([](ConfigFile& c) {
        c.set_value(QStringLiteral("audio"), QStringLiteral("muted"), false);
    }) << false;
    QTest::newRow("other sections only: sound on") << file_with([](ConfigFile& c) {
        c.set_value(QStringLiteral("locale"), QStringLiteral("lang"), QStringLiteral("tr"));
    }) << false;
    // The section's bracket is never closed, so the file can't be parsed. The service must start
    // with sound on and leave these bytes as they are.
    QTest::newRow("unparsable file: sound on") << QByteArray("[audio\nmuted = true\n") << false;
}

void TestAudioManager::mute_state_at_start()
{
    QFETCH(QByteArray, settings);
    QFETCH(bool, muted);

    const QString path = _user_data->file(QStringLiteral("settings.cfg"));
    // With empty bytes no file is made, and the last check then also fails if starting the service
    // had written settings of its own.
    if (!settings.isEmpty()) {
        QVERIFY(AtomicFile::write(path, settings));
    }
    start();
    QCOMPARE(_audio->is_muted(), muted);
    // Reading the setting writes nothing.
    QCOMPARE(file_bytes(path), settings);
}

// --- button clicks ---

void TestAudioManager::buttons_click_on_press_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("made_before_the_service");

    QTest::newRow("push button") << "push" << false;
    QTest::newRow("tool button") << "tool" << false;
    QTest::newRow("check box") << "check" << false;
    QTest::newRow("radio button") << "radio" << false;
    QTest::newRow("link button") << "link" << false;
    // A QComboBox is not a QAbstractButton, so this row covers a control that has to be recognised
    // separately.
    QTest::newRow("option list") << "option" << false;
    QTest::newRow("button made before the service") << "push" << true;
}

void TestAudioManager::buttons_click_on_press()
{
    QFETCH(QString, kind);
    QFETCH(bool, made_before_the_service);

    // Each kind except the option list is a QAbstractButton. A kind that matches no branch becomes
    // a push button.
    const auto make_button = [&kind](QWidget* parent) -> QWidget* {
        if (kind == QLatin1String("option")) {
            auto* options = new QComboBox(parent);
            options->addItems({QStringLiteral("Türkçe"), QStringLiteral("English")});
            return options;
        }
        if (kind == QLatin1String("tool")) {
            return new QToolButton(parent);
        }
        if (kind == QLatin1String("check")) {
            return new QCheckBox(QStringLiteral("Sound"), parent);
        }
        if (kind == QLatin1String("radio")) {
            return new QRadioButton(QStringLiteral("Team 1"), parent);
        }
        if (kind == QLatin1String("link")) {
            return new QCommandLinkButton(QStringLiteral("Terms"), parent);
        }
        return new QPushButton(QStringLiteral("Play"), parent);
    };

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* button = nullptr;
    // Both orders are tried, because the service must notice buttons that already exist as well as
    // those added to a window already on screen.
    if (made_before_the_service) {
        button = make_button(&window);
        layout->addWidget(button);
        window.show();
        start();
    } else {
        start();
        window.show();
        button = make_button(&window);
        layout->addWidget(button);
        // A child added to a visible window stays hidden until it is shown, and a press needs a
        // visible button.
        button->show();
    }
    // This waits in real time for the window system. The service's clock stands still meanwhile.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    _tree->advance_seconds(0.1);

    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(effect_plays(), 1);
    QCOMPARE(clip_name(sfx(0)), QStringLiteral("ui_click.wav"));
    QCOMPARE(sfx(0)->volume_db(), -4.0);
    QTest::mouseRelease(button, Qt::LeftButton);
    // Letting go adds nothing, so the sound belongs to the press and not to the completed click.
    QCOMPARE(effect_plays(), 1);
    // The press opened the list: it closes before the next press, as a chosen option closes it.
    if (auto* options = qobject_cast<QComboBox*>(button)) {
        options->hidePopup();
    }

    // 50 ms is more than the click's gap. Without it the second press would be dropped as too
    // close and the count would stay at 1.
    _tree->advance_seconds(0.05);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(effect_plays(), 2);
}

void TestAudioManager::presses_count_once_per_press_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("presses");

    QTest::newRow("press") << "press" << 1;
    QTest::newRow("press and release") << "click" << 1;
    QTest::newRow("double click: one per press") << "double click" << 2;
    QTest::newRow("right mouse button") << "right press" << 0;
    QTest::newRow("disabled button") << "disabled press" << 0;
    QTest::newRow("label is no button") << "label press" << 0;
    QTest::newRow("touch passed on as a mouse press") << "touch" << 1;
    QTest::newRow("touch taken by the button, then passed on as a mouse press") << "touch first" << 1;
}

void TestAudioManager::presses_count_once_per_press()
{
    QFETCH(QString, action);
    QFETCH(int, presses);

    int counted = 0;
    // The callback counts presses directly, with no AudioManager and so no minimum gap to hide a
    // press reported twice. It refers to counted, which is declared first and therefore outlives
    // it.
    ButtonClickSounds clicks([&counted] { ++counted; });
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Play"), &window);
    auto* label = new QLabel(QStringLiteral("Coins"), &window);
    layout->addWidget(button);
    layout->addWidget(label);
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    if (action == QLatin1String("press")) {
        QTest::mousePress(button, Qt::LeftButton);
    } else if (action == QLatin1String("click")) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (action == QLatin1String("double click")) {
        // Through the window, as the platform delivers it: the second press also makes a
        // double-click event.
        QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
    } else if (action == QLatin1String("right press")) {
        QTest::mousePress(button, Qt::RightButton);
    } else if (action == QLatin1String("disabled press")) {
        // Disabled just before the press, after the button was created and shown as an ordinary
        // one.
        button->setEnabled(false);
        QTest::mousePress(button, Qt::LeftButton);
    } else if (action == QLatin1String("label press")) {
        QTest::mousePress(label, Qt::LeftButton);
    } else {
        // The two touch rows press different spots: two touches on one spot within the
        // double-click time would make the second a double click.
        const bool touch_first = action == QLatin1String("touch first");
        // The touch lands at a quarter of the width in one row and at three quarters in the other:
        // 45 and 135 on a button 180 wide.
        const QPoint spot(button->width() * (touch_first ? 3 : 1) / 4, button->height() / 2);
        const QPoint point = button->mapTo(&window, spot);
        // With this attribute the button receives the touch event itself before Qt turns it into a
        // mouse press. That gives two events for one touch, which must still count once.
        button->setAttribute(Qt::WA_AcceptTouchEvents, touch_first);
        // Shows that the touch really reached the button as a press. Without this, a count taken
        // from the touch event alone would pass unnoticed.
        QSignalSpy pressed(button, &QAbstractButton::pressed);
        const std::unique_ptr<QPointingDevice> screen(QTest::createTouchDevice());
        // The temporary sequence sends its event when it is destroyed at the end of the statement,
        // so press and release arrive as two separate events.
        QTest::touchEvent(&window, screen.get()).press(0, point, &window);
        QTest::touchEvent(&window, screen.get()).release(0, point, &window);
        QCOMPARE(pressed.size(), 1);
    }
    QCOMPARE(counted, presses);
}

// Supplies main() with the QApplication that the widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAudioManager)
#include "tst_audio_manager.moc"
