#pragma once
// The UTF-8 text of one message in a buffer that may be read a little past its end, as the fast
// JSON reader needs; reused from message to message, so reading a tick allocates nothing.

#include <QStringView>

#include <cstddef>
#include <memory>
#include <string_view>

namespace Json {

class PaddedText {
public:
    // Bytes after the text that a reader may load (they stay zero). The fast reader needs 64.
    static constexpr std::size_t PADDING = 64;

    PaddedText() = default;
    explicit PaddedText(std::string_view utf8) { assign(utf8); }
    explicit PaddedText(QStringView text) { assign(text); }

    void assign(std::string_view utf8);
    // Encoded straight into the buffer, without a QByteArray in between.
    void assign(QStringView text);

    std::string_view view() const { return {data(), _size}; }
    // The text as the JSON library reads a document: after a leading byte-order mark, up to the
    // first NUL byte (which no JSON text holds). The padding still follows it.
    std::string_view document() const;
    const char* data() const { return _data ? _data.get() : EMPTY; }
    std::size_t size() const { return _size; }
    // The text and the padding after it: what a reader may load.
    std::size_t padded_size() const { return _size + PADDING; }

private:
    static constexpr char EMPTY[PADDING] = {};

    // Room for at most max_text_bytes and the padding.
    char* prepare(std::size_t max_text_bytes);
    void finish(std::size_t text_bytes);

    std::unique_ptr<char[]> _data;
    std::size_t _capacity = 0;
    std::size_t _size = 0;
};

}  // namespace Json
