#pragma once
// A whole match played by the real client against the peer server's bots, stepped frame by frame:
// frame times through the client's drawing path and the memory the process holds while it plays.

#include <QString>

class MatchBenchRun {
public:
    struct Options {
        QString map_name = QStringLiteral("Dazudoziz Arena");
        double match_seconds = 60.0;
        double start_countdown_seconds = 3.0;
        // The result stays up this long before the run ends.
        double after_end_seconds = 2.0;
    };

    struct Result {
        bool ok = false;
        int frames = 0;
        double mean_ms = 0.0;
        double median_ms = 0.0;
        double p95_ms = 0.0;
        double max_ms = 0.0;
        // Resident memory at the end of the match, and the most it held on the way.
        double rss_mb = 0.0;
        double peak_rss_mb = 0.0;
        // Of rss_mb: mapped files (code) and the process's own memory.
        double rss_file_mb = 0.0;
        double rss_anonymous_mb = 0.0;
        // What the C++ heap holds at the end.
        double heap_mb = 0.0;
        bool match_ended = false;
    };

    static Result run(const Options& options);
};
