#pragma once

// What the date and time fields share: the shown texts, the stored values they read, the month
// names and the interface language, the tappable box with its icon and the label row.

#include <functional>
#include <optional>
#include <string_view>

#include <QFrame>
#include <QMargins>
#include <QStringList>
#include <QVariant>

#include "core/base/date_time.h"
#include "ui/common/form_scope.h"
#include "ui/theme/theme.h"

class QVBoxLayout;

namespace his {

namespace DateFieldText {
inline constexpr std::string_view kDate = "yyyy-MM-dd";
inline constexpr std::string_view kDateTime = "yyyy-MM-dd HH:mm";
inline constexpr std::string_view kTime = "HH:mm";
// The value in the pattern, "" without a value.
QString format(const std::optional<DateTime>& value, std::string_view pattern);
// A stored value (ISO-8601 text) in local time, in the pattern; the text as it stands when it
// does not read as a date-time.
QString formatStored(std::string_view stored, std::string_view pattern);
} // namespace DateFieldText

// A stored or typed value (ISO-8601 text) in local time; nothing when it does not read or names
// an instant out of range.
std::optional<DateTime> readFieldDateTime(std::string_view text);
// The date-time of the fields at a minute: year to minute of the value, seconds 0.
DateTime toMinute(const DateTime& value);
// The number of days of a month.
int daysInMonth(int year, int month);

// A date-time carried in a dialog's answer, and read back (nothing when the answer holds none).
QVariant dateTimeAnswer(const DateTime& value);
std::optional<DateTime> readDateTimeAnswer(const std::optional<QVariant>& answer);
// year, month and day with the day held to the month's last day; the month may run past either
// end of the year and carries into the year before or after.
std::optional<DateTime> makeClampedDateTime(int year, int month, int day, int hour = 0, int minute = 0);

// The interface language stored in the preferences, "en" when none is stored.
QString interfaceLanguage();
// The twelve month names "January" .. "December" in the current language (the frozen option list
// `months()` keeps the language of its first use).
QStringList currentMonthNames();

// The box of the single-value fields: a bordered box with the shown text at the left (one line,
// cut with an ellipsis, the full text as tooltip) and an icon at the right. A press (or Space
// and Return while it has the focus) reports tapped() when enabled.
class DateFieldBox : public QFrame {
    Q_OBJECT
public:
    struct Options {
        uint icon = 0;
        QString hintText;
        std::optional<QColor> textColor;  // the brand colour when none
        double fontSize = 12;
        QMargins padding{10, 7, 10, 8};
        bool enabled = true;
        bool greyWhenDisabled = true;
    };
    explicit DateFieldBox(Options options, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return text_; }
    // The text as drawn: the shown text, or the hint while there is none.
    QString displayedText() const;
    bool showsHint() const { return text_.isEmpty() && !options_.hintText.isEmpty(); }
    uint iconCodePoint() const { return options_.icon; }
    bool isFieldEnabled() const { return options_.enabled; }
    // The fill drawn now.
    QColor fillColor() const;
    QSize sizeHint() const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont textFont() const;

    Options options_;
    QString text_;
};

// The shared part of the single-value date and time fields: their box and the form answers they
// all give (they never fail validation).
class DateValueField : public QWidget, public IFormInput {
public:
    QString text() const;
    DateFieldBox* box() const { return box_; }

    std::optional<QString> validate() override { return std::nullopt; }
    QWidget* formWidget() override { return this; }
    void focusInput() override;

protected:
    explicit DateValueField(QWidget* parent) : QWidget(parent) {}
    // Shows the value in the box in the pattern (DateFieldText).
    void showValue(const std::optional<DateTime>& value, std::string_view pattern);

    DateFieldBox* box_ = nullptr;
};

// The label row of a field and the gap of labelGap under it. An empty label leaves out the row,
// and the gap too unless gapWithoutLabel; no label at all (nothing) gives an empty label row.
void addDateFieldLabel(QVBoxLayout* column, QWidget* owner, const std::optional<QString>& label, bool required,
                       const std::optional<theme::TextStyle>& style, const QString& labelHint, int labelGap,
                       bool gapWithoutLabel);

} // namespace his
