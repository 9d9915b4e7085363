#include "engine/json/PaddedText.h"

#include <QStringEncoder>

#include <cstring>

namespace Json {

namespace {

// A buffer that once held a large message is given back when it is much larger than what
// follows, so one 8 MB message does not stay in memory for the rest of the match.
constexpr std::size_t KEPT_BYTES = 64 * 1024;

}  // namespace

char* PaddedText::prepare(std::size_t max_text_bytes)
{
    const std::size_t needed = max_text_bytes + PADDING;
    if (needed > _capacity || (_capacity > KEPT_BYTES && needed <= KEPT_BYTES)) {
        _data = std::make_unique_for_overwrite<char[]>(needed);
        _capacity = needed;
    }
    return _data.get();
}

void PaddedText::finish(std::size_t text_bytes)
{
    _size = text_bytes;
    std::memset(_data.get() + text_bytes, 0, PADDING);
}

std::string_view PaddedText::document() const
{
    std::string_view text = view();
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    return text.substr(0, text.find('\0'));
}

void PaddedText::assign(std::string_view utf8)
{
    char* out = prepare(utf8.size());
    if (!utf8.empty()) {
        std::memcpy(out, utf8.data(), utf8.size());
    }
    finish(utf8.size());
}

void PaddedText::assign(QStringView text)
{
    // The encoder's bound (three bytes per UTF-16 unit) is reserved; only what it writes is
    // touched.
    QStringEncoder encoder(QStringEncoder::Utf8);
    char* out = prepare(static_cast<std::size_t>(encoder.requiredSpace(text.size())));
    const char* end = encoder.appendToBuffer(out, text);
    finish(static_cast<std::size_t>(end - out));
}

}  // namespace Json
