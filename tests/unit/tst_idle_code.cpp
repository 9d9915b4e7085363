// Letting go of a library's resident code: only its executable pages go, and the library runs as
// before afterwards.

#include "engine/Screen.h"
#include "engine/SceneTree.h"
#include "engine/audio/SoundDecoder.h"
#include "engine/os/HeapTuning.h"
#include "engine/os/IdleCode.h"

#include <QFile>
#include <QTest>
#include <QThreadPool>

#include <sndfile.h>

namespace {

struct LibraryPages {
    qint64 code_kb = 0;  // resident in the executable mappings
    qint64 data_kb = 0;  // resident in the others
    bool found = false;
};

// From /proc/self/smaps: a mapping's header line, then "Rss:    12 kB" among its fields.
LibraryPages resident_pages_of(const QByteArray& name_part)
{
    LibraryPages pages;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) {
        return pages;
    }
    bool in_library = false;
    bool code = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            in_library = fields.mid(5).join(' ').contains(name_part);
            code = fields[1].startsWith("r-x");
            pages.found = pages.found || in_library;
        } else if (in_library && fields.value(0) == "Rss:") {
            (code ? pages.code_kb : pages.data_kb) += fields.value(1).toLongLong();
        }
    }
    return pages;
}

QByteArray silent_wav()
{
    // 0.1 s of 8 kHz mono silence.
    QByteArray bytes("RIFF");
    const auto le = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.append(char((value >> (8 * i)) & 0xff));
        }
    };
    le(36 + 1600, 4);
    bytes.append("WAVEfmt ");
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(8000, 4);
    le(16000, 4);
    le(2, 2);
    le(16, 2);
    bytes.append("data");
    le(1600, 4);
    bytes.append(QByteArray(1600, '\0'));
    return bytes;
}

}  // namespace

class TestIdleCode : public QObject {
    Q_OBJECT

private slots:
    void code_pages_go_and_the_library_still_runs();
    void a_library_that_is_not_loaded_is_left_alone();
    void a_new_screen_lets_the_code_go_after_its_first_frames();
};

void TestIdleCode::code_pages_go_and_the_library_still_runs()
{
#if !defined(__linux__)
    QSKIP("Linux only");
#endif
    // The sound decoder's library, linked into this test: run some of its code first.
    const QByteArray library = QByteArrayLiteral("/libsndfile");
    QVERIFY(SoundDecoder::decode_bytes(silent_wav()).has_value());
    const LibraryPages before = resident_pages_of(library);
    QVERIFY(before.found);
    QVERIFY2(before.code_kb > 16, qPrintable(QString::number(before.code_kb)));

    QVERIFY(IdleCode::release(library) > 0);
    const LibraryPages after = resident_pages_of(library);
    QVERIFY2(after.code_kb < before.code_kb / 4, qPrintable(QStringLiteral("%1 of %2 kB").arg(after.code_kb).arg(before.code_kb)));
    // Its data (relocations, tables, state) stays as it was.
    QVERIFY2(after.data_kb >= before.data_kb, qPrintable(QStringLiteral("%1 of %2 kB").arg(after.data_kb).arg(before.data_kb)));

    // It runs as before, its code coming back as it runs.
    QCOMPARE(QByteArray(sf_version_string()).left(10), QByteArray("libsndfile"));
    const std::optional<DecodedSound> again = SoundDecoder::decode_bytes(silent_wav());
    QVERIFY(again.has_value());
    QCOMPARE(again->frames(), 800);
    QVERIFY(resident_pages_of(library).code_kb > after.code_kb);
}

void TestIdleCode::a_library_that_is_not_loaded_is_left_alone()
{
    QCOMPARE(IdleCode::release(QByteArrayLiteral("/libkelvora-no-such-library")), 0);
}

void TestIdleCode::a_new_screen_lets_the_code_go_after_its_first_frames()
{
#if !defined(__linux__)
    QSKIP("Linux only");
#endif
    // The sound decoder's library stands in for the shader compiler a new screen runs.
    const QByteArray library = QByteArrayLiteral("/libsndfile");
    SceneTree tree(SceneTree::ClockMode::Manual);
    tree.register_scene(QStringLiteral("scenes/Next"), [] { return new Screen; });
    HeapTuning::release_free_pages_periodically(tree, library);
    const auto run_library = [] { QVERIFY(SoundDecoder::decode_bytes(silent_wav()).has_value()); };
    const auto code_kb = [&library] {
        QThreadPool::globalInstance()->waitForDone();
        return resident_pages_of(library).code_kb;
    };

    run_library();
    const qint64 before = code_kb();
    QVERIFY2(before > 16, qPrintable(QString::number(before)));
    // Frames of the same screen leave the code alone until the interval's turn (5 s).
    tree.advance_frames(10);
    QCOMPARE(code_kb(), before);

    // The switch comes at the end of a frame. The new screen's first frames run the library, as
    // they compile its shaders; once two of them are drawn, the code goes, long before the
    // second's settling time.
    QVERIFY(tree.change_scene_to_file(QStringLiteral("scenes/Next")));
    tree.advance(1.0 / 60.0);
    QCOMPARE(tree.current_scene_path(), QStringLiteral("scenes/Next"));
    tree.advance(1.0 / 60.0);
    run_library();
    tree.advance(1.0 / 60.0);
    QCOMPARE(code_kb(), before);
    tree.advance(1.0 / 60.0);
    const qint64 after = code_kb();
    QVERIFY2(after < before / 4, qPrintable(QStringLiteral("%1 of %2 kB").arg(after).arg(before)));
    QVERIFY(tree.time_since_start() < 0.5);
}

QTEST_MAIN(TestIdleCode)
#include "tst_idle_code.moc"
