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

// The text of the same key in `to` for a table text of `from`; nothing when no key has that text,
// when the text is the same in both, or when keys with different texts in `to` share it and
// none of them is named as the text reads.
std::optional<QString> switchedText(const QString& text, const QString& from, const QString& to);

} // namespace his
