/*
 * Holds the rules that text inputs apply to an edit: each takes the text before and after it and
 * returns the text to keep. The range and decimal rules judge the text as a whole, while the
 * others drop characters or cut off the end.
 */
#include "ui/common/text_controller.h"

#include <QRegularExpression>

namespace his {
namespace {
const QString kDigits = QStringLiteral("0123456789");
const QString kLatin = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
} // namespace

// With a highest value of 20, "0" becomes "1", "35" becomes "20" and "007" stays as typed. Empty
// text passes, so the field can be cleared.
QString CustomRangeTextInputFormatter::formatEditUpdate(const QString&, const QString& newValue) const {
    if (newValue.isEmpty()) return newValue;
    bool ok = false;
    const qlonglong n = newValue.toLongLong(&ok);
    // Digits too many for a number are above every highest value.
    if (!ok) return QString::number(highest_);
    if (n < 1) return QStringLiteral("1");
    if (n > highest_) return QString::number(highest_);
    return newValue;
}

InputFormatter CustomRangeTextInputFormatter::formatter() const {
    // Works on a copy, so the function does not depend on this object staying alive.
    return [self = *this](const QString& before, const QString& after) { return self.formatEditUpdate(before, after); };
}

InputFormatter digitsOnlyFormatter() { return allowedCharactersFormatter(kDigits); }

// Takes the edit whole or not at all: "12." passes so that "12.5" can follow, while "12.55" brings
// back the text before.
InputFormatter oneDecimalFormatter() {
    return [](const QString& before, const QString& after) {
        static const QRegularExpression shape(QStringLiteral(R"(^\d*(\.\d?)?$)"));
        return shape.match(after).hasMatch() ? after : before;
    };
}

InputFormatter allowedCharactersFormatter(QString allowed) {
    return [allowed = std::move(allowed)](const QString&, const QString& after) {
        QString out;
        out.reserve(after.size());
        for (QChar c : after)
            if (allowed.contains(c)) out += c;
        return out;
    };
}

// Stops at the first character that does not fit its position: with three digit classes "12a4"
// gives "12" and "12345" gives "123".
InputFormatter leadingMatchFormatter(std::vector<QString> classPerPosition) {
    return [classes = std::move(classPerPosition)](const QString&, const QString& after) {
        qsizetype n = 0;
        while (n < after.size() && std::size_t(n) < classes.size() && classes[std::size_t(n)].contains(after[n])) ++n;
        return after.left(n);
    };
}

// Counts UTF-16 units; a negative limit leaves the text whole.
InputFormatter lengthLimitFormatter(int limit) {
    return [limit](const QString&, const QString& after) { return after.left(limit); };
}

const QString& mongolianCyrillicLetters() {
    static const QString letters = QStringLiteral(
        "аАбБвВгГдДеЕёЁжЖзЗиИйЙкКлЛмМнНоОөӨпПрРсСтТуУүҮфФхХцЦчЧшШщЩъЪыЫьЬэЭюЮяЯ");
    return letters;
}

InputFormatter nameFormatter() { return allowedCharactersFormatter(kLatin + mongolianCyrillicLetters() + "- "); }

InputFormatter registerNumberFormatter() {
    // Two optional letters, then up to eight digits: a digit may stand where a letter could.
    return [](const QString&, const QString& after) {
        // Letters count only before the first digit: "АБ12" stays, "А1Б2" is cut to "А1", and a
        // ninth digit is cut off.
        qsizetype n = 0, letters = 0, digits = 0;
        while (n < after.size()) {
            const QChar c = after[n];
            if (digits == 0 && letters < 2 && mongolianCyrillicLetters().contains(c)) ++letters;
            else if (kDigits.contains(c) && digits < 8) ++digits;
            else break;
            ++n;
        }
        return after.left(n);
    };
}

// A negative count is taken as 0, which accepts nothing.
InputFormatter phoneFormatter(int digits) {
    return leadingMatchFormatter(std::vector<QString>(std::size_t(std::max(digits, 0)), kDigits));
}

} // namespace his
