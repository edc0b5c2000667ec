/*
 * Turns a list of field descriptions into an editable form and writes the input straight back into
 * those descriptions, so a save action can read its result from them. EMRPopUp cuts the list into
 * columns and makes a PopUpBody for each; both hold pointers to the caller's descriptions, not
 * copies. Input goes from a renderer's callback into its description; check boxes and radios then
 * call rebuild(), which draws the column again. Code that changes a description from outside, such
 * as a clear action, has to call rebuild() or rebuildBodies() for the change to show.
 */
#include "ui/emr/emr_pop_up.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "core/base/delay_timer.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/emr/footer_buttons_emr.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kRadioLabelWidth = 150;
constexpr int kRadioIndent = 10;

bool isKind(const FormDescription& d, const char* kind) { return d.get<QString>("type") == QLatin1String(kind); }

// A list of DropdownItem is taken as it stands, with its own values. A list of plain texts gets
// its positions as values: {"A", "B"} becomes A with "0" and B with "1". Without "options" the
// result is empty.
std::vector<DropdownItem> dropdownOptions(const FormDescription& d) {
    if (auto items = d.get<std::vector<DropdownItem>>("options")) return *items;
    std::vector<DropdownItem> items;
    const QStringList texts = d.get<QStringList>("options").value_or(QStringList{});
    for (int i = 0; i < texts.size(); ++i) items.emplace_back(texts[i], QString::number(i));
    return items;
}

// Reduces either form of "options" to labels, because a radio saves the chosen position and not an
// item's value.
QStringList radioOptions(const FormDescription& d) {
    if (auto texts = d.get<QStringList>("options")) return *texts;
    QStringList texts;
    for (const DropdownItem& item : d.get<std::vector<DropdownItem>>("options").value_or(std::vector<DropdownItem>{}))
        texts << item.label;
    return texts;
}

} // namespace HIS_LOCAL
} // namespace

PopUpBody::PopUpBody(FormDescriptions fields, ValuesChanged onChanged, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), onChanged_(std::move(onChanged)), pause_(new DelayTimer(this)),
      layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("popUpBody"));
    layout_->setContentsMargins(0, 0, 0, 0);
    theme::follow(this, [this] { layout_->setSpacing(theme::current().space.m); });
    pause_->setSingleShot(true);
    pause_->setInterval(std::chrono::milliseconds(kPauseMs));
    // The value enters values_ only when the pause is over, so values() lags behind "selected" in
    // the description until then.
    connect(pause_, &DelayTimer::timeout, this, [this] {
        values_[pendingId_] = pendingValue_;
        if (onChanged_) onChanged_(values_);
    });
    // Covers the fields given at construction. A text field that setFields() brings later gets its
    // controller from makeRenderer(), when it is first drawn.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (HIS_LOCAL::isKind(*fields_[i], "text")) controllerAt(int(i));
    rebuild();
}

TextController* PopUpBody::controllerAt(int position) {
    // operator[] adds a null entry for a new position, which the test below then fills.
    // Controllers are children of this body and not of a renderer, so they outlive rebuild() with
    // their text.
    auto& controller = controllers_[position];
    // Starts from what the description holds, so what is shown is what is saved.
    if (!controller)
        controller = new TextController(fields_[std::size_t(position)]->get<QString>("content").value_or(QString()), this);
    return controller;
}

// Null for a position outside the column. Unknown kinds get an empty widget as well, so positions
// here match those in fields().
QWidget* PopUpBody::renderer(int position) const {
    return position >= 0 && position < int(renderers_.size()) ? renderers_[std::size_t(position)] : nullptr;
}

void PopUpBody::setFields(FormDescriptions fields) {
    fields_ = std::move(fields);
    rebuild();
}

// Starting again restarts the wait: changes at 0 ms and 300 ms lead to one report, at 700 ms.
void PopUpBody::updateTextValues(int id, const QString& value) {
    pendingId_ = id;
    pendingValue_ = value;
    pause_->start();
}

void PopUpBody::rebuild() {
    for (QWidget* old : renderers_) {
        layout_->removeWidget(old);
        // Deletion waits for the event loop, so hiding keeps the old field from showing together
        // with the new one until then.
        old->hide();
        old->deleteLater();  // it may be the sender of what led here
    }
    // The layout is emptied too; otherwise the stretch of the last run would stay above the new
    // fields and another would be added with each rebuild.
    renderers_.clear();
    while (QLayoutItem* rest = layout_->takeAt(0)) delete rest;  // the stretch
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QWidget* r = makeRenderer(int(i));
        layout_->addWidget(r, 0, Qt::AlignLeft);
        renderers_.push_back(r);
    }
    layout_->addStretch(1);
}

QWidget* PopUpBody::makeRenderer(int position) {
    FormDescriptionPtr d = fields_[std::size_t(position)];
    // Read afresh at each drawing and used for display; the callbacks below write to the
    // description itself.
    const FormModel m = FormModel::fromJson(*d);
    const QString label = m.label.value_or(QString());
    QWidget* shown = nullptr;
    if (HIS_LOCAL::isKind(*d, "text")) {
        // The callbacks hold the description and not its position, so they still write to the
        // right one after setFields() has replaced the list.
        auto typed = [d](const QString& text) { d->set(QStringLiteral("content"), text); };
        shown = new FormBodyText(controllerAt(position), false, typed, m, nullptr, this);
    } else if (HIS_LOCAL::isKind(*d, "dropdown")) {
        const int id = d->get<int>("id").value_or(0);
        auto chosen = [this, d, id](const QString& value) {
            // An empty value means no choice: the key is removed instead of holding "", while
            // values() receives kNoValue.
            if (value.isEmpty()) d->remove(QStringLiteral("selected"));
            else d->set(QStringLiteral("selected"), value);
            updateTextValues(id, value.isEmpty() ? QString::fromLatin1(kNoValue) : value);
        };
        shown = new FormBodyDropdown(HIS_LOCAL::dropdownOptions(*d), m.selected, label, chosen, false, nullptr, this);
    } else if (HIS_LOCAL::isKind(*d, "date")) {
        // The fallback date is for display; "value" stays absent until the user picks a date.
        const QString start = m.value.value_or(QStringLiteral("2000-01-01"));
        auto picked = [d](const DateTime& date) {
            d->set(QStringLiteral("value"), QString::fromStdString(date.toPlainString()));
        };
        shown = new FormBodyDate(label, DateTime::parseIso(start.toStdString()), picked, false, nullptr, this);
    } else if (HIS_LOCAL::isKind(*d, "checkbox")) {
        auto flip = [this, d] {
            // A missing value counts as false, so the first click stores true. The rebuild then
            // draws a new box with that state.
            d->set(QStringLiteral("value"), !d->get<bool>("value").value_or(false));
            rebuild();
        };
        shown = new FormBodyCheckBox(QStringLiteral("left"), m.label, d->get<bool>("value").value_or(false), flip, this);
    } else if (HIS_LOCAL::isKind(*d, "radio")) {
        shown = makeRadio(d, m);
    } else {
        // Returning early keeps this placeholder at 0 x 0; the shared ending would make it
        // columnWidth wide.
        shown = new QWidget(this);
        shown->setObjectName(QStringLiteral("popUpBodyNothing"));
        shown->setFixedSize(0, 0);
        return shown;
    }
    shown->setFixedWidth(EMRPopUp::columnWidth);
    return shown;
}

QWidget* PopUpBody::makeRadio(const FormDescriptionPtr& d, const FormModel& m) {
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("popUpRadio"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    auto* caption = new QLabel(m.label.value_or(QString()), row);
    caption->setObjectName(QStringLiteral("popUpRadioLabel"));
    caption->setFixedWidth(HIS_LOCAL::kRadioLabelWidth);
    caption->setWordWrap(true);
    caption->setContentsMargins(HIS_LOCAL::kRadioIndent, 0, 0, 0);
    theme::follow(caption, [caption] {
        const auto& t = theme::current();
        caption->setFont(theme::fontFor(t, {10, 500, 0}));
        QPalette p = caption->palette();
        p.setColor(QPalette::WindowText, t.brandText);
        caption->setPalette(p);
    });
    line->addWidget(caption);
    const QStringList options = HIS_LOCAL::radioOptions(*d);
    std::vector<DropdownItem> items;
    for (int i = 0; i < options.size(); ++i) items.emplace_back(options[i], QString::number(i));
    std::optional<QString> current;
    // A saved position counts only while it fits the options: with three of them, 0 to 2 select a
    // button, while 3 or -1 leaves the group without a choice.
    if (const auto at = d->get<int>("selected"); at && *at >= 0 && *at < options.size()) current = QString::number(*at);
    ChoiceChanged chosen = [this, d](const std::optional<QString>& value) {
        // The values are the positions written as text in the loop above, so "2" turns back into
        // 2. No value is stored as 0.
        d->set(QStringLiteral("selected"), value ? value->toInt() : 0);
        rebuild();
    };
    auto* group = new AppRadioGroup(true, std::move(items), std::move(chosen), current, {.hideLabel = true}, nullptr, row);
    line->addWidget(group, 1);
    return row;
}

std::vector<FormDescriptions> EMRPopUp::divideListIntoGroups(const FormDescriptions& fields) {
    std::vector<FormDescriptions> groups;
    // Five fields give a size of 3 and groups of 3 and 2; one field gives a single group. No
    // fields give a size of 0, a step that would never advance, but the loop is not entered then.
    const std::size_t size = (fields.size() + 1) / 2;
    for (std::size_t start = 0; start < fields.size(); start += size)
        groups.emplace_back(fields.begin() + std::ptrdiff_t(start),
                            fields.begin() + std::ptrdiff_t(std::min(start + size, fields.size())));
    return groups;
}

EMRPopUp::EMRPopUp(QWidget* parent, const QString& title, FormDescriptions fields, Action onSave, Action onClear)
    : ModalSurface(parent), columns_(divideListIntoGroups(fields)), onSave_(std::move(onSave)),
      onClear_(std::move(onClear)) {
    setObjectName(QStringLiteral("emrPopUp"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout();
    column->setContentsMargins(t.space.xl, t.space.lg, t.space.xl, t.space.xl);
    column->setSpacing(t.space.lg);

    auto* head = new QHBoxLayout();
    auto* heading = new QLabel(title, panel());
    heading->setObjectName(QStringLiteral("emrPopUpTitle"));
    theme::follow(heading, [heading] {
        const auto& tokens = theme::current();
        heading->setFont(theme::fontFor(tokens, {16, 800, 0}));
        QPalette p = heading->palette();
        p.setColor(QPalette::WindowText, tokens.brandText);
        heading->setPalette(p);
    });
    const AppIconButton::Options iconLook{.iconSize = closeIconSize, .width = closeIconSize + 4,
                                          .height = closeIconSize + 4, .colorRole = &theme::Tokens::brandText};
    auto* icon = new AppIconButton(Glyph::refresh, [this] { clear(); }, iconLook, panel());
    icon->setObjectName(QStringLiteral("emrPopUpHeaderIcon"));
    auto* close = new AppIconButton(Glyph::cross, [this] { leave(); }, iconLook, panel());
    close->setObjectName(QStringLiteral("emrPopUpClose"));
    head->addWidget(heading, 1);
    head->addWidget(icon);
    head->addWidget(close);
    column->addLayout(head);
    column->addWidget(new AppDivider(1, panel()));

    columnRow_ = new QHBoxLayout();
    columnRow_->setSpacing(t.space.xl);
    column->addLayout(columnRow_);
    // columnRow_ must exist by now, since rebuildBodies() puts the columns into it.
    rebuildBodies();

    footer_ = new FooterButtonsEMR([this] { if (onSave_) onSave_(*this); }, [this] { clear(); }, panel());
    footer_->clearButton()->setObjectName(QStringLiteral("emrPopUpClear"));
    footer_->saveButton()->setObjectName(QStringLiteral("emrPopUpSave"));
    column->addWidget(footer_);
    panelLayout()->addLayout(column);
}

AppSolidButton* EMRPopUp::saveButton() const { return footer_->saveButton(); }

// Reached from the header icon and from the footer's Clear button. The pop-up resets nothing
// itself: the action has to change the descriptions and ask for a redraw, and without an action a
// click does nothing.
void EMRPopUp::clear() {
    if (onClear_) onClear_(*this);
}

// Text controllers survive this and do not read "content" again, so text changed in the
// descriptions needs rebuildBodies() to appear.
void EMRPopUp::rebuild() {
    for (PopUpBody* body : bodies_) body->rebuild();
}

void EMRPopUp::rebuildBodies() {
    for (PopUpBody* old : bodies_) {
        columnRow_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    bodies_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        // No onChanged is passed: a dropdown's choice goes into its description at once and into
        // the body's values() after the pause. The new body's controllers start from the current
        // "content".
        auto* body = new PopUpBody(columns_[i], {}, panel());
        body->setObjectName(QStringLiteral("popUpBody%1").arg(i));
        body->setFixedSize(columnWidth, columnHeight);
        columnRow_->addWidget(body, 0, Qt::AlignTop);
        bodies_.push_back(body);
    }
}

} // namespace his

#include "moc_emr_pop_up.cpp"
