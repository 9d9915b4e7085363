#pragma once
// The completion callbacks of the service's calls, shared by NetworkManager and its helpers.

#include "engine/json/Json.h"

#include <QString>

#include <functional>

struct NetworkCallbacks {
    using JsonCallback = std::function<void(bool ok, const Json::JsonValue& reply)>;
    using TextCallback = std::function<void(bool ok, const QString& text)>;
    using CountCallback = std::function<void(bool ok, int value)>;
    using DoneCallback = std::function<void(bool ok)>;
};
