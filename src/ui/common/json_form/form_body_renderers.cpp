/*
 * Wraps the application's input controls as one widget per kind of described field. Each
 * constructor turns optional description values into the control's options, filling in defaults,
 * and adapts the control's callback to what a form holder takes: text for choices, a DateTime for
 * dates and times. The switch and the check box do not keep a new state themselves; the caller
 * makes them again with it. FormBodyAutoCompleteAsync can also take a later value through
 * takeValue(). The helpers at the top supply bare layouts, the date adapter and the turning icon.
 */
#include "ui/common/json_form/form_body_renderers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/store/translator.h"
#include "ui/common/floating_panel.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_picker.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_multi_select.h"
#include "ui/common/app_text_fields.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

const QString kLatin = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

// Passing the host installs the layout on it, so the host must not have a layout yet. Margins and
// spacing are zeroed because the style's defaults would inset the wrapped control from its
// renderer's edges.
QVBoxLayout* bareColumn(QWidget* host) {
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

QHBoxLayout* bareRow(QWidget* host) {
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// Adapts a picker's optional date to a callback that takes a plain one. A cleared date is dropped
// and not reported, so a holder keeps the last date it was told.
std::function<void(std::optional<DateTime>)> onPicked(DateChanged onChanged) {
    return [onChanged = std::move(onChanged)](std::optional<DateTime> picked) {
        if (picked && onChanged) onChanged(*picked);
    };
}

// The icon of a text-switch field, painted at the angle of its turn.
class TurningIcon : public QAbstractButton {
public:
    TurningIcon(uint code, QWidget* parent) : QAbstractButton(parent), code_(code) {
        setObjectName(QStringLiteral("formBodyTextSwitchIcon"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(32, 32);
    }
    // Called for every step of the turn; update() only schedules a repaint, so steps that come
    // close together can share one.
    void setAngle(qreal angle) {
        angle_ = angle;
        update();
    }
    qreal angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The origin moves to the middle before the rotation, otherwise the icon would swing
        // around the top left corner. The 20 by 20 square reaches about 14.1 from the centre at
        // its corners, less than the 16 to the widget's edge, so no angle cuts it off.
        p.translate(width() / 2.0, height() / 2.0);
        p.rotate(angle_);
        Glyph::paint(p, QRectF(-10, -10, 20, 20), code_, theme::current().primaryTone);
    }

private:
    uint code_;
    qreal angle_ = 0;
};

} // namespace HIS_LOCAL
} // namespace

// Builds the filter list from the description. "numbers" with a limit of 4 gives two filters,
// digits first and then the length. An absent or unknown format adds no character filter, so with
// no limit the list is empty. "mon" adds one for a plain text field but none for a switch field.
InputFormatters describedTextFilters(const std::optional<QString>& format, std::optional<int> limit,
                                     bool switchField) {
    InputFormatters filters;
    if (format == QStringLiteral("numbers")) filters.push_back(digitsOnlyFormatter());
    else if (format == QStringLiteral("oneDecimal")) filters.push_back(oneDecimalFormatter());
    else if (format == QStringLiteral("letters"))
        filters.push_back(switchField ? allowedCharactersFormatter(HIS_LOCAL::kLatin + mongolianCyrillicLetters())
                                      : nameFormatter());
    else if (format == QStringLiteral("mon") && !switchField) filters.push_back(registerNumberFormatter());
    // Tests that a limit is present, not that it is above zero, so a limit of 0 is passed on as
    // well.
    if (limit) filters.push_back(lengthLimitFormatter(*limit));
    return filters;
}

// An absent or unknown position falls back to the left. The vertical centring is part of each
// result because a layout given only a horizontal flag would not centre the item in its height.
Qt::Alignment describedAlignment(const std::optional<QString>& position) {
    if (position == QStringLiteral("right")) return Qt::AlignRight | Qt::AlignVCenter;
    if (position == QStringLiteral("center")) return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The controller comes from the caller and is meant to outlive this widget: PopUpBody hands the
// same one to each new renderer, which is how typed text survives a rebuild. A description that
// does not say otherwise gives an enabled field of one line.
FormBodyText::FormBodyText(TextController* controller, bool required, TextChanged onChanged, const FormModel& m,
                           FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyText"));
    auto* row = HIS_LOCAL::bareRow(this);
    field_ = new AppFormField({.label = m.label.value_or(QString()),
                               .hintText = m.hint.value_or(QString()),
                               .controller = controller,
                               .required = required,
                               .enabled = m.isEnabled.value_or(true),
                               .suffixText = m.suffixText.value_or(QString()),
                               .inputFormatters = describedTextFilters(m.format, m.limit, false),
                               .maxLines = m.maxLines.value_or(1),
                               .onChanged = std::move(onChanged)},
                              form, this);
    row->addWidget(field_, 1, Qt::AlignBottom);
    // Field and trailing text are both aligned to the bottom, so the text stands at the field's
    // lower edge however tall the field is.
    if (m.trailingText) {
        auto* trailing = new QLabel(*m.trailingText, this);
        trailing->setObjectName(QStringLiteral("formBodyTrailingText"));
        theme::follow(trailing, [trailing] {
            const auto& t = theme::current();
            trailing->setFont(theme::fontFor(t, t.bodySmall));
        });
        row->addSpacing(5);
        row->addWidget(trailing, 0, Qt::AlignBottom);
    }
}

// Reads from inputs_ throughout, since the parameter has been moved from by the time the body
// runs. A field that does not say whether it is required counts as required.
FormBodyTextSwitch::FormBodyTextSwitch(Inputs in, FormScope* form, QWidget* parent)
    : QWidget(parent), inputs_(std::move(in)) {
    setObjectName(QStringLiteral("formBodyTextSwitch"));
    auto* row = HIS_LOCAL::bareRow(this);
    field_ = new AppFormField({.label = inputs_.label,
                               .hintText = inputs_.hint,
                               .controller = inputs_.controller,
                               .required = inputs_.required.value_or(true),
                               .enabled = inputs_.enabled,
                               .inputFormatters = describedTextFilters(inputs_.format, inputs_.limit, true),
                               .maxLines = inputs_.maxLines,
                               .onChanged = inputs_.onChanged},
                              form, this);
    auto* icon = new HIS_LOCAL::TurningIcon(Glyph::swapTurn, this);
    icon_ = icon;
    turn_ = new QVariantAnimation(this);
    turn_->setDuration(1000);
    connect(turn_, &QVariantAnimation::valueChanged, icon, [icon](const QVariant& v) { icon->setAngle(v.toReal()); });
    // Each tap adds a full turn to the target and starts from the angle now shown, so a tap during
    // a turn goes on without a jump. If the second tap comes at 200 degrees, the icon runs from
    // 200 to 720 in the same one second.
    connect(icon, &QAbstractButton::clicked, this, [this] {
        ++turns_;
        turn_->stop();
        turn_->setStartValue(static_cast<HIS_LOCAL::TurningIcon*>(icon_)->angle());
        turn_->setEndValue(360.0 * turns_);
        turn_->start();
        // Reports the opposite of the state given at construction, which is not changed here.
        // Until the caller makes the field again with the new state, further taps report the same
        // value.
        if (inputs_.onSwitched) inputs_.onSwitched(!inputs_.switched);
    });
    row->addWidget(field_, 1, Qt::AlignBottom);
    row->addWidget(icon_, 0, Qt::AlignBottom);
}

// The cast holds because the constructor stores a TurningIcon in icon_; that class is local to
// this file.
qreal FormBodyTextSwitch::angle() const { return static_cast<HIS_LOCAL::TurningIcon*>(icon_)->angle(); }

FormBodyDropdown::FormBodyDropdown(std::vector<DropdownItem> options, std::optional<QString> current,
                                   const QString& label, TextChanged onChanged, bool required, FormScope* form,
                                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyDropdown"));
    auto* column = HIS_LOCAL::bareColumn(this);
    // No choice is passed on as empty text, so a holder must read empty as "nothing chosen". An
    // option whose own value is empty could not be told apart from that.
    ChoiceChanged changed = [onChanged = std::move(onChanged)](const std::optional<QString>& value) {
        if (onChanged) onChanged(value.value_or(QString()));
    };
    dropdown_ = new AppDropdown(std::move(options), std::move(changed),
                                {.selectedValue = std::move(current), .label = label, .required = required}, form,
                                this);
    column->addWidget(dropdown_);
}

// The dropdown's box has a width of its own, which must be set again whenever the renderer changes
// size. It does not go below 40: a renderer 25 wide still gives a box of 40.
void FormBodyDropdown::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dropdown_->setBoxWidth(std::max(width(), 40));
}

FormBodyDate::FormBodyDate(const QString& label, std::optional<DateTime> date, DateChanged onChanged, bool required,
                           FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyDate"));
    picker_ = new AppDatePicker({.label = label,
                                 .selectedDate = std::move(date),
                                 .required = required,
                                 .enabled = true,
                                 .onChange = HIS_LOCAL::onPicked(std::move(onChanged))},
                                form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(picker_);
}

FormBodyDateTime::FormBodyDateTime(const QString& label, std::optional<DateTime> dateTime, DateChanged onChanged,
                                   bool required, FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyDateTime"));
    picker_ = new AppDateTimePicker({.label = label,
                                     .selectedDate = std::move(dateTime),
                                     .required = required,
                                     .onChange = HIS_LOCAL::onPicked(std::move(onChanged))},
                                    form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(picker_);
}

// Only the hour and minute of the pick are used; the day is always today's. A pick of 14:35:20 on
// some other day is reported as today at 14:35.
FormBodyTime::FormBodyTime(const QString& label, std::optional<DateTime> time, DateChanged onChanged, bool required,
                           FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyTime"));
    auto todayAt = [onChanged = std::move(onChanged)](const DateTime& picked) {
        // Read when the time is picked and not when the field is built, so a form left open past
        // midnight reports the new day.
        const DateTime today = Clock::today();
        if (onChanged)
            onChanged(DateTime::local(today.year(), today.month(), today.day(), picked.hour(), picked.minute()));
    };
    picker_ = new AppTimePicker({.label = label,
                                 .selectedTime = std::move(time),
                                 .required = required,
                                 .onChange = HIS_LOCAL::onPicked(std::move(todayAt))},
                                form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(picker_);
}

FormBodySwitch::FormBodySwitch(const std::optional<QString>& position, bool value,
                               std::function<void(bool)> onChanged, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodySwitch"));
    switch_ = new AppSwitch(this);
    // Set before the signal is connected, so the starting state is not reported as a change.
    switch_->setChecked(value);
    // With value false, a tap arrives as true: the switch is put back to false and onChanged(true)
    // is called. The blocker keeps the setChecked() below from entering this handler again. It
    // still refers to the switch while onChanged runs, so a caller that replaces this widget there
    // must use deleteLater() and not delete it at once.
    connect(switch_, &QAbstractButton::toggled, this, [this, value, onChanged = std::move(onChanged)](bool on) {
        if (on == value) return;
        // Shows what it was given until the caller rebuilds it with the new value.
        QSignalBlocker quiet(switch_);
        switch_->setChecked(value);
        if (onChanged) onChanged(on);
    });
    HIS_LOCAL::bareRow(this)->addWidget(switch_, 0, describedAlignment(position));
}

// The box is an icon button that reports a tap and keeps no state: its picture stays as built
// until the caller makes a new one. The caption is a plain label, so a tap on it does nothing
// here.
FormBodyCheckBox::FormBodyCheckBox(const std::optional<QString>& position, const std::optional<QString>& caption,
                                   bool value, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyCheckBox"));
    // Box and caption sit in a widget of their own, so that the described position moves them
    // together.
    auto* content = new QWidget(this);
    auto* line = HIS_LOCAL::bareRow(content);
    box_ = new AppIconButton(value ? Glyph::tickedSquare : Glyph::emptySquare, std::move(onTap),
                             {.iconSize = 20, .width = 32, .height = 32, .colorRole = &theme::Tokens::primaryTone},
                             content);
    box_->setObjectName(QStringLiteral("formBodyCheckBoxBox"));
    line->addWidget(box_);
    if (caption && !caption->isEmpty()) {
        auto* text = new QLabel(*caption, content);
        text->setObjectName(QStringLiteral("formBodyCheckBoxCaption"));
        theme::follow(text, [text] {
            const auto& t = theme::current();
            text->setFont(theme::fontFor(t, t.bodyMedium));
        });
        line->addWidget(text);
    }
    HIS_LOCAL::bareRow(this)->addWidget(content, 0, describedAlignment(position));
}

// Each option's text is both its label and its value, so onChanged receives the text; a holder
// that stores positions, such as PopUpBody, looks the position up itself. Options should differ,
// as equal texts could not be told apart.
FormBodyRadio::FormBodyRadio(const QStringList& options, const std::optional<QString>& current, const QString& label,
                             TextChanged onChanged, bool required, FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyRadio"));
    std::vector<DropdownItem> items;
    for (const QString& option : options) items.emplace_back(option, option);
    ChoiceChanged changed = [onChanged = std::move(onChanged)](const std::optional<QString>& value) {
        if (onChanged) onChanged(value.value_or(QString()));
    };
    group_ = new AppRadioGroup(true, std::move(items), std::move(changed), current,
                               {.label = label, .required = required}, form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(group_);
}

// Keeps the order of the suggestions. The match is on any part of the text and minds the case:
// "an" finds "Banana" but not "Anna". Empty input finds every suggestion.
std::vector<AutocompleteItem> FormBodyAutoComplete::matching(const QStringList& suggestions, const QString& typed) {
    std::vector<AutocompleteItem> found;
    for (const QString& s : suggestions)
        if (s.contains(typed, Qt::CaseSensitive)) found.push_back({s, s});
    return found;
}

FormBodyAutoComplete::FormBodyAutoComplete(QStringList suggestions, const QString& label, bool required,
                                           std::function<void(const AutocompleteItem&)> onPicked, FormScope* form,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyAutoComplete"));
    // A coroutine lambda reads its captures from the lambda object, not from the coroutine's
    // frame. There is no suspension before co_return, so the list is read while that object still
    // exists; an added co_await would need a local copy first.
    AutocompleteSearch local = [suggestions = std::move(suggestions)](QString typed)
        -> QCoro::Task<std::vector<AutocompleteItem>> { co_return matching(suggestions, typed); };
    field_ = new AppAutoCompleteAsync(
        {.label = label, .search = std::move(local), .onSelected = std::move(onPicked), .required = required}, form,
        this);
    HIS_LOCAL::bareColumn(this)->addWidget(field_);
}

// Unlike the plain text field, this one owns its controller, so the typed text goes when the
// widget does. value_ remembers the last value the caller gave, not what the user typed.
FormBodyAutoCompleteAsync::FormBodyAutoCompleteAsync(const FormModel& m, bool required,
                                                     std::function<void(const AutocompleteItem&)> onPicked,
                                                     AutocompleteSearch search, FormScope* form, QWidget* parent)
    : QWidget(parent), controller_(new TextController(m.value.value_or(QString()), this)), value_(m.value) {
    setObjectName(QStringLiteral("formBodyAutoCompleteAsync"));
    field_ = new AppAutoCompleteAsync({.label = m.label.value_or(QString()),
                                       .controller = controller_,
                                       .search = std::move(search),
                                       .onSelected = std::move(onPicked),
                                       .required = required,
                                       .enabled = m.isEnabled.value_or(true),
                                       .itemBuilder = m.asyncWidgetChild},
                                      form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(field_);
}

// An absent value changes nothing, and neither does a repeat of the last given one, so a caller's
// rebuild does not wipe out typing. With "A" given and "Ab" typed, another "A" leaves "Ab", while
// "B" replaces it.
void FormBodyAutoCompleteAsync::takeValue(const std::optional<QString>& value) {
    if (value && value != value_) controller_->setText(*value);
    if (value) value_ = value;
}

FormBodyMultiDropdown::FormBodyMultiDropdown(const FormModel& m, TextChanged onChanged, FormScope* form,
                                             QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyMultiDropdown"));
    std::vector<DropdownItem> items;
    for (const QString& option : m.options.value_or(QStringList{})) items.emplace_back(option, option);
    QStringList chosen;
    // Empty parts are skipped, so "a,,b" gives "a" and "b". The comma is the separator, so an
    // option must not contain one.
    if (m.value) chosen = m.value->split(QLatin1Char(','), Qt::SkipEmptyParts);
    dropdown_ = new AppMultiDropdown({.label = translate(m.label.value_or(QString())),
                                      .selectedValues = chosen,
                                      .options = std::move(items),
                                      .onSelected = onChanged,
                                      .onRemoved = onChanged},
                                     form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(dropdown_);
}

FormBodyMultiTimeChoose::FormBodyMultiTimeChoose(bool required, const FormModel& m, TextChanged onChanged,
                                                 FormScope* form, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("formBodyMultiTimeChoose"));
    std::vector<DateTime> times;
    // Blanks around a part are trimmed, and a part that cannot be parsed is left out without
    // affecting the others: "2024-01-01T08:00:00, x" gives one time.
    if (m.value)
        for (const QString& part : m.value->split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (auto t = DateTime::parseIso(part.trimmed().toStdString())) times.push_back(*t);
    // Joins the times with commas, the form the constructor reads back. An empty selection is not
    // reported, so after the last time is removed the holder keeps the text it had.
    auto report = [onChanged = std::move(onChanged)](const std::vector<DateTime>& chosen) {
        if (chosen.empty() || !onChanged) return;
        QStringList texts;
        for (const DateTime& t : chosen) texts << QString::fromStdString(t.toIsoString());
        onChanged(texts.join(QLatin1Char(',')));
    };
    chooser_ = new AppChooseMultipleTime({.label = translate(m.label.value_or(QString())),
                                          .required = required,
                                          .selectedTimes = std::move(times),
                                          .onChange = std::move(report)},
                                         form, this);
    HIS_LOCAL::bareColumn(this)->addWidget(chooser_);
}

} // namespace his

#include "moc_form_body_renderers.cpp"
