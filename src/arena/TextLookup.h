#pragma once
// The arena's translation of a text key, handed to the collaborators that write texts.

#include <QString>

#include <functional>

// The screen passes LocaleManager's lookup; tests pass a fixed language. Each user keeps the key
// itself when it was given none.
using TextLookup = std::function<QString(const QString& key)>;
