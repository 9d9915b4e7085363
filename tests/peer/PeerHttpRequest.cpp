/*
 * Finds a header by scanning the list in order, and parses the body without throwing on bad input.
 */
#include "peer/PeerHttpRequest.h"

QByteArray PeerHttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

nlohmann::ordered_json PeerHttpRequest::json() const
{
    // The last argument turns exceptions off.
    return nlohmann::ordered_json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}
