#pragma once
// One text frame a WebSocket client sent to the peer server, as it arrived.

#include <QString>

#include <nlohmann/json.hpp>

struct PeerFrame {
    int connection_id = 0;
    // Discarded (is_discarded()) when the text was not JSON; the raw text is kept either way.
    nlohmann::ordered_json json;
    QString text;
    // Shared with the HTTP requests, so a test can tell which of the two came first.
    int sequence = 0;

    bool is_valid_json() const { return !json.is_discarded(); }
};
