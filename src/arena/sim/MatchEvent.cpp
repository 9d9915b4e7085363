/*
 * Turns one JSON entry into a match event, passing a maximum length along when it reads the
 * message text.
 */
#include "arena/sim/MatchEvent.h"

#include "arena/sim/TickFields.h"

MatchEvent MatchEvent::from_json(const Json::JsonValue& entry)
{
    MatchEvent event;
    event.type = TickFields::read_word(entry, "type");
    event.source = TickFields::read_id(entry, "source");
    event.target = TickFields::read_id(entry, "target");
    event.msg = Json::get_line(entry, "msg", TickFields::MAX_EVENT_TEXT_CHARS);
    return event;
}
