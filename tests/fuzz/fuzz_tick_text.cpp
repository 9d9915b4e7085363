// libFuzzer: a tick's text from the server, read by the client's tick reader. It must neither
// crash nor read past its text, and it must give the same tick as the reader of the JSON tree
// that the socket builds for every other message, and drop exactly the texts that parse refuses.

#include "arena/sim/TickMessage.h"
#include "arena/sim/TickTextReader.h"
#include "engine/json/Json.h"
#include "engine/json/PaddedText.h"
#include "FuzzApp.h"
#include "support/TickDescription.h"

#include <QVector3D>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace {

const QString LOCAL_ID = QStringLiteral("me");
constexpr TeamId LOCAL_TEAM = TeamId::Seals;
const QVector3D LOCAL_POS(3, 1, 4);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzApp::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One reader for the whole run, as the arena keeps one: its buffers carry from text to text.
    static TickTextReader reader;
    const Json::PaddedText text(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::optional<TickMessage> from_text = reader.read(text, LOCAL_ID, LOCAL_TEAM, LOCAL_POS);
    const Json::JsonValue tree = Json::parse(text.view(), Json::MESSAGE_BOUNDS);
    if (tree.is_object() != from_text.has_value()) {
        std::fprintf(stderr, "the tick reader %s a text the JSON library %s\n", from_text ? "read" : "dropped",
                     tree.is_object() ? "reads" : "refuses");
        std::abort();
    }
    if (from_text) {
        const QString expected =
            TickDescription::describe(TickMessage::from_json(tree, LOCAL_ID, LOCAL_TEAM, LOCAL_POS));
        const QString actual = TickDescription::describe(*from_text);
        if (actual != expected) {
            std::fprintf(stderr, "the tick reader read\n%s\nwhere the tree gives\n%s\n", qPrintable(actual),
                         qPrintable(expected));
            std::abort();
        }
    }
    return 0;
}
