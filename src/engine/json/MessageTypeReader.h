#pragma once
// Tells a message's "type" from its text without parsing the rest, so that a message with a
// reader of its own (the tick) is not parsed twice.

#include "engine/json/PaddedText.h"

#include <memory>
#include <string_view>

namespace Json {

class MessageTypeReader {
public:
    MessageTypeReader();
    ~MessageTypeReader();
    MessageTypeReader(const MessageTypeReader&) = delete;
    MessageTypeReader& operator=(const MessageTypeReader&) = delete;

    // True when the text opens a JSON object whose "type" member is the text type, read as
    // Json::parse with MESSAGE_BOUNDS would read it (among the first members, the last of a
    // repeated key). Says nothing about the rest of the text: its reader checks that.
    bool has_type(const PaddedText& text, std::string_view type);

private:
    struct Parser;
    std::unique_ptr<Parser> _parser;
};

}  // namespace Json
