#pragma once
// The peer server's answer to a room looked up by its invite code.

#include "peer/PeerHttpReply.h"
#include "peer/PeerHttpRequest.h"

#include <optional>

class PeerGame;

class PeerRoomLookup {
public:
    PeerRoomLookup() = delete;

    // GET "/api/rooms/by-code/CODE": {"success": true, "room": {...}} for the private room holding
    // that code (compared trimmed and without case), 404 {"success": false, "message": ...} when
    // none does; none for anything else.
    static std::optional<PeerHttpReply> http_reply(const PeerGame& game, const PeerHttpRequest& request);
};
