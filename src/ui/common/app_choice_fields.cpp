/*
 * Builds a radio group and paints a check box, both of which show a value owned by the caller. A
 * click travels out as a request: the group passes it to choose() and then redraws from the
 * caller's value, and the check box hands the opposite of its value to its callback. What is shown
 * as chosen changes once the caller supplies a new value.
 */
#include "ui/common/app_choice_fields.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>

#include "ui/common/app_glyph.h"
#include "ui/common/flow_layout.h"

namespace his {

// ---- AppRadioGroup

AppRadioGroup::AppRadioGroup(bool enabled, std::vector<DropdownItem> items, ChoiceChanged onChanged,
                             std::optional<QString> value, Options o, FormScope* form, QWidget* parent)
    : ChoiceField(std::move(items), std::move(onChanged), std::move(value),
                  Labeling{o.label, o.required, o.hideLabel, o.labelHint, o.labelTextStyle, 8}, parent),
      enabled_(enabled) {
    setObjectName(QStringLiteral("appRadioGroup"));
    buildFrame(form);
    const auto& t = theme::current();
    auto* flow = new FlowLayout(box_, 8, 2);
    flow->setContentsMargins(2, 2, 2, 2);
    QFont labelFont = theme::fontFor(t, theme::TextStyle{10, 500, 0});
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const DropdownItem& item = items_[i];
        auto* option = new QWidget(box_);
        option->setObjectName(QStringLiteral("radioOption"));
        auto* row = new QHBoxLayout(option);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        auto* button = new QRadioButton(option);
        button->setObjectName(QStringLiteral("radioButton"));
        // With exclusion off a click simply toggles the button; render() then sets every button
        // from the caller's value, so options sharing a value are checked together.
        button->setAutoExclusive(false);
        button->setProperty("optionValue", item.value.value_or(QString()));
        connect(button, &QRadioButton::clicked, this, [this, i] { clicked(i); });
        row->addWidget(button);
        auto* label = new QLabel(item.label, option);
        label->setObjectName(QStringLiteral("radioLabel"));
        label->setFont(labelFont);
        // Caps a wrapped label at three lines of text, so a long one cannot stretch its row
        // further.
        label->setMaximumHeight(QFontMetrics(labelFont).lineSpacing() * 3);
        label->setWordWrap(true);
        row->addWidget(label);
        if (!item.description.isEmpty()) {
            auto* help = new AppGlyph(Glyph::help, 14, t.primaryTone, option);
            help->setObjectName(QStringLiteral("radioHelp"));
            help->setToolTip(item.description);
            row->addWidget(help);
        }
        flow->addWidget(option);
        buttons_.push_back(button);
    }
    // An empty group has no front() to take, so it gets no focus proxy.
    if (!buttons_.empty()) setFocusProxy(buttons_.front());
    refresh();
}

void AppRadioGroup::clicked(std::size_t index) {
    if (enabled_) {
        const DropdownItem& item = items_[index];
        const QString value = item.value.value_or(QString());
        // With "B" as the caller's value, a click on B asks for no choice and a click on C asks
        // for C. An option without a value compares as an empty string.
        if (callerValue_ && value == *callerValue_)
            choose(std::nullopt);
        else
            choose(item);
    }
    // Qt has already toggled the clicked button by now, even in a disabled group, so this must run
    // on every path. setChecked() does not emit clicked, so it cannot loop.
    render();  // the buttons show the caller's value until it rebuilds the group
}

void AppRadioGroup::render() {
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        const QString value = items_[i].value.value_or(QString());
        buttons_[i]->setChecked(callerValue_ && value == *callerValue_);
    }
}

// ---- AppCheckbox

AppCheckbox::AppCheckbox(bool value, std::function<void(bool)> onChanged, Options options, QWidget* parent)
    : QAbstractButton(parent), value_(value), onChanged_(std::move(onChanged)), options_(std::move(options)) {
    setObjectName(QStringLiteral("appCheckbox"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // value_ stays untouched, so two clicks without a setValue() between them report the same
        // state twice.
        if (onChanged_) onChanged_(!value_);
    });
}

void AppCheckbox::setValue(bool value) {
    // Nothing is reported from here, so the caller may call this inside its own callback.
    if (value == value_) return;
    value_ = value;
    update();
}

QColor AppCheckbox::fillColor() const {
    const auto& t = theme::current();
    // Tested before the value, so a checked and an unchecked box share this fill.
    if (!options_.enabled) return t.pageBackground;
    return value_ ? options_.color.value_or(t.primaryTone) : t.checkFill;
}

QSize AppCheckbox::sizeHint() const {
    // The extra 4 pixels leave room for the border: scale 1 gives 22, scale 0.8 gives 14 + 4 = 18.
    const int side = qRound(18 * options_.scale) + 4;
    return {side, side};
}

void AppCheckbox::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal side = 18 * options_.scale;
    // At scale 1 in a 22 pixel widget the centre is 10, so the box runs from 1.5 to 18.5 and its 2
    // pixel border from 0.5 to 19.5, inside the widget.
    const QRectF box(rect().center().x() - side / 2 + 0.5, rect().center().y() - side / 2 + 0.5, side - 1, side - 1);
    // The border shows the focus as the frame of a text field does.
    p.setPen(QPen(hasFocus() ? t.focusFrame : options_.color.value_or(t.primaryTone), 2 * options_.scale));
    p.setBrush(fillColor());
    p.drawRoundedRect(box, 2, 2);
    if (!value_) return;
    QPainterPath tick;
    // The points are fractions of the box, so the tick grows with the scale.
    tick.moveTo(box.left() + box.width() * .22, box.top() + box.height() * .52);
    tick.lineTo(box.left() + box.width() * .42, box.top() + box.height() * .72);
    tick.lineTo(box.left() + box.width() * .78, box.top() + box.height() * .3);
    p.setPen(QPen(options_.checkColor.value_or(t.onPrimary), 2 * options_.scale, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
}

} // namespace his

#include "moc_app_choice_fields.cpp"
