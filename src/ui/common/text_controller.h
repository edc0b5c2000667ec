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
// A number with at most one decimal ("36.6"): digits and one point followed by one digit; an edit
// that breaks the shape keeps the text before it.
InputFormatter oneDecimalFormatter();
// Only the characters of the new text that `allowed` contains.
InputFormatter allowedCharactersFormatter(QString allowed);
// The longest beginning of the new text that an anchored pattern of fixed classes matches, given
// as the class of each position: a paste keeps its valid beginning.
InputFormatter leadingMatchFormatter(std::vector<QString> classPerPosition);
// At most `limit` characters; put after the filters so the limit counts what they kept.
InputFormatter lengthLimitFormatter(int limit);

// The letters of the Mongolian Cyrillic alphabet, both cases (with Ё, Ө and Ү).
const QString& mongolianCyrillicLetters();
// Names: Latin and Mongolian Cyrillic letters, the hyphen and the blank.
InputFormatter nameFormatter();
// A register number's beginning: at most two Cyrillic letters, then at most eight digits.
InputFormatter registerNumberFormatter();
// A phone number: at most `digits` digits.
InputFormatter phoneFormatter(int digits = 8);

// A whole number from 1 to `highest` typed into a part field: the empty text stays, a number
// below 1 becomes "1", one above the highest the highest; put after the digit filter.
class CustomRangeTextInputFormatter {
public:
    explicit CustomRangeTextInputFormatter(int highest) : highest_(highest) {}
    QString formatEditUpdate(const QString& oldValue, const QString& newValue) const;
    InputFormatter formatter() const;
    int highest() const { return highest_; }

private:
    int highest_;
};

// A caller check of a field's text: a message, or nothing when valid.
using FieldValidator = std::function<std::optional<QString>(const std::optional<QString>& text)>;

} // namespace his
