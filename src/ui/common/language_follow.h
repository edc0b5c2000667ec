#pragma once

// Texts shown with values (a count, a star, markup) that the frame's swap of shown texts cannot
// find: the widgets that compose them follow a live switch of the interface language here.

#include <functional>
#include <optional>

#include <QString>

class QObject;

namespace his {

// Runs `switched(from, to)` after every switch of the interface language (the application
// state's) while `context` lives; nothing when there is no application state.
void followLanguage(QObject* context, std::function<void(const QString& from, const QString& to)> switched);

// The text of the same key in `to` for a table text of `from`; nothing when no key has that text
// or when it is the same in both. A text that keys with different texts in `to` share is told by
// the translator's string itself (the one translate() gave, or a copy of it); the same text made
// otherwise is the key named as it reads, and nothing when no key is.
std::optional<QString> switchedText(const QString& text, const QString& from, const QString& to);

} // namespace his
