#include "arena/sim/MatchEvent.h"

#include "arena/sim/TickFields.h"

MatchEvent MatchEvent::from_json(const Json::JsonValue& entry)
{
    MatchEvent event;
    event.type = Json::get_text(entry, "type");
    event.source = TickFields::read_id(entry, "source");
    event.target = TickFields::read_id(entry, "target");
    event.msg = Json::get_text(entry, "msg");
    return event;
}
