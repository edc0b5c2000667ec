#pragma once

// Small pieces the booking drawers and dialogs build with.

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/base/json.h"
#include "core/base/log.h"
#include "ui/theme/theme.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace his {
class FormScope;
} // namespace his

namespace his::bookingParts {

// A text in a fixed colour of the appointment palette.
QLabel* inkLabel(const QString& text, std::uint32_t argb, const theme::TextStyle& style, QWidget* parent);
// A section caption: the translation of the key in the small title style.
QLabel* caption(const char* key, QWidget* parent);
// A one-pixel line between two columns.
QWidget* verticalDivider(QWidget* parent);
// A column or row without margins.
QVBoxLayout* flatColumn(QWidget* owner);
QHBoxLayout* flatRow(QWidget* owner, int spacing);
// Takes a widget out of its box (and its form) now; it goes once the event that may be running
// in it has ended.
void discard(QWidget* widget, FormScope* form);
// The same for a widget the drawer keeps, whose pointer is cleared at once: what the drawer shows
// never depends on when the deferred deletion runs.
template <class W> void discard(QPointer<W>& widget, FormScope* form) {
    discard(static_cast<QWidget*>(widget.data()), form);
    widget.clear();
}

// A dialog argument read as a record: none (and a log line) when absent or unreadable.
template <class R> std::optional<R> recordArgument(const Json& arguments, const char* key) {
    const auto it = arguments.find(key);
    if (it == arguments.end() || !it->is_object()) return std::nullopt;
    try {
        return R::fromJson(*it);
    } catch (const std::exception& e) {
        diag::print(std::string("dialog argument ") + key + ": " + e.what());
        return std::nullopt;
    }
}

} // namespace his::bookingParts
