#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

namespace his {

// The caller's handle on a field's text. setText always reports a change of the text.
class TextController : public QObject {
    Q_OBJECT
public:
    explicit TextController(const QString& text = {}, QObject* parent = nullptr) : QObject(parent), text_(text) {}
    QString text() const { return text_; }
    void setText(const QString& text) {
        if (text == text_) return;
        text_ = text;
        emit changed(text_);
    }
    void clear() { setText(QString()); }

signals:
    void changed(const QString& text);

private:
    QString text_;
};

// Rewrites typed text: given the text before and after a keystroke, the text to keep.
using InputFormatter = std::function<QString(const QString& before, const QString& after)>;
using InputFormatters = std::vector<InputFormatter>;
// Only the decimal digits of the new text.
InputFormatter digitsOnlyFormatter();

// A caller check of a field's text: a message, or nothing when valid.
using FieldValidator = std::function<std::optional<QString>(const std::optional<QString>& text)>;

} // namespace his
