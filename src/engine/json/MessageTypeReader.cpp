#include "engine/json/MessageTypeReader.h"

#include "engine/json/Json.h"

#include <simdjson.h>

#include <utility>

namespace od = simdjson::ondemand;

static_assert(Json::PaddedText::PADDING >= simdjson::SIMDJSON_PADDING);

namespace Json {

namespace {

// The socket accepts messages of up to 8 MB; the parser's buffers for a long one (about five
// bytes for each byte of text) are given back once a message of normal size follows.
constexpr std::size_t MAX_MESSAGE_BYTES = 16 * 1024 * 1024;
constexpr std::size_t KEPT_CAPACITY = 64 * 1024;

}  // namespace

struct MessageTypeReader::Parser {
    od::parser parser{MAX_MESSAGE_BYTES};
};

MessageTypeReader::MessageTypeReader() : _parser(std::make_unique<Parser>()) {}

MessageTypeReader::~MessageTypeReader() = default;

bool MessageTypeReader::has_type(const PaddedText& text, std::string_view type)
{
    od::parser& parser = _parser->parser;
    if (parser.capacity() > KEPT_CAPACITY && text.size() <= KEPT_CAPACITY &&
        parser.allocate(KEPT_CAPACITY) != simdjson::SUCCESS) {
        return false;
    }
    od::document document;
    od::object root;
    const std::string_view json = text.document();
    if (parser.iterate(json.data(), json.size(), json.size() + PaddedText::PADDING).get(document) != simdjson::SUCCESS ||
        document.get_object().get(root) != simdjson::SUCCESS) {
        return false;
    }
    bool matches = false;
    std::size_t count = 0;
    for (auto entry : root) {
        od::field field;
        std::string_view key;
        if (std::move(entry).get(field) != simdjson::SUCCESS || field.unescaped_key().get(key) != simdjson::SUCCESS) {
            return false;
        }
        if (count++ >= MESSAGE_BOUNDS.max_object_members) {
            break;
        }
        if (key == "type") {
            std::string_view value;
            matches = field.value().get_string().get(value) == simdjson::SUCCESS && value == type;
        }
    }
    return matches;
}

}  // namespace Json
