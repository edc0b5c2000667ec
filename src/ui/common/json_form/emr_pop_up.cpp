/*
 * Shows field descriptions in two columns and writes the user's input straight back into them.
 * EMRPopUp cuts the list into groups and gives each group to a PopUpBody, which makes one renderer
 * per description. The callbacks capture the description's pointer, so the save action can read
 * the input from the descriptions. Text also lives in controllers, which PopUpBody makes once,
 * before its first rebuild(). rebuild() replaces renderers and keeps controllers; rebuildBodies()
 * replaces both.
 */
#include "ui/common/json_form/emr_pop_up.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/base/date_time.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// A description without a "type" matches no kind, because an absent optional never equals a text.
bool isKind(const FormDescription& d, const char* kind) { return d.get<QString>("type") == QLatin1String(kind); }

// Ready-made items are used as they are. Plain texts take their position as the value: {"A", "B"}
// becomes ("A", "0") and ("B", "1"), so choosing "B" stores "1".
std::vector<DropdownItem> dropdownOptions(const FormDescription& d) {
    if (auto items = d.get<std::vector<DropdownItem>>("options")) return *items;
    std::vector<DropdownItem> items;
    const QStringList texts = d.get<QStringList>("options").value_or(QStringList{});
    for (int i = 0; i < texts.size(); ++i) items.emplace_back(texts[i], QString::number(i));
    return items;
}

// Items are cut down to their labels, as a radio stores the position of its choice and not an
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

PopUpBody::PopUpBody(FormDescriptions fields, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("popUpBody"));
    layout_->setContentsMargins(0, 0, 0, 0);
    theme::follow(this, [this] { layout_->setSpacing(theme::current().space.md); });
    // Keyed by position in the column. makeRenderer() reads this map with at(), which throws for a
    // missing key, so it must be filled before the first rebuild(). Later rebuilds reuse the
    // controllers and do not read "content" again.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (HIS_LOCAL::isKind(*fields_[i], "text"))
            // Starts from what the description holds, so what is shown is what is saved.
            controllers_[int(i)] = new TextController(fields_[i]->get<QString>("content").value_or(QString()), this);
    rebuild();
}

QWidget* PopUpBody::renderer(int position) const {
    return position >= 0 && position < int(renderers_.size()) ? renderers_[std::size_t(position)] : nullptr;
}

void PopUpBody::rebuild() {
    for (QWidget* old : renderers_) {
        layout_->removeWidget(old);
        // Deletion waits for the event loop, so without this the old renderers would still be
        // visible beside the new ones.
        old->hide();
        old->deleteLater();  // it may be the sender of what led here
    }
    renderers_.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        QWidget* r = makeRenderer(int(i));
        layout_->addWidget(r);
        renderers_.push_back(r);
    }
    layout_->addStretch(1);
}

QWidget* PopUpBody::makeRenderer(int position) {
    FormDescriptionPtr d = fields_[std::size_t(position)];
    const FormModel m = FormModel::fromJson(*d);
    const QString label = m.label.value_or(QString());
    if (HIS_LOCAL::isKind(*d, "text")) {
        // Without a "content" key the text stays in the controller, where a holder reaches it
        // through controllers().
        auto typed = [d](const QString& text) {
            if (d->contains(QStringLiteral("content"))) d->set(QStringLiteral("content"), text);
        };
        return new FormBodyText(controllers_.at(position), false, typed, m, nullptr, this);
    }
    if (HIS_LOCAL::isKind(*d, "dropdown")) {
        // The renderer reports a missing choice as empty text. The key is then removed, so that no
        // empty value is stored.
        auto chosen = [d](const QString& value) {
            if (value.isEmpty()) d->remove(QStringLiteral("selected"));
            else d->set(QStringLiteral("selected"), value);
        };
        return new FormBodyDropdown(HIS_LOCAL::dropdownOptions(*d), m.selected, label, chosen, false, nullptr, this);
    }
    if (HIS_LOCAL::isKind(*d, "date")) {
        // This default is for display: the description gets a "value" when a date is picked, not
        // before.
        const QString shown = m.value.value_or(QStringLiteral("2000-01-01"));
        auto picked = [d](const DateTime& date) {
            d->set(QStringLiteral("value"), QString::fromStdString(date.toPlainString()));
        };
        return new FormBodyDate(label, DateTime::parseIso(shown.toStdString()), picked, false, nullptr, this);
    }
    if (HIS_LOCAL::isKind(*d, "checkbox")) {
        // The callback keeps the state it was built with, so it must rebuild to be right next
        // time. From false, a tap stores true and the new box captures true; its tap stores false.
        // Without the rebuild a second tap would store true again.
        const bool on = d->get<bool>("value").value_or(false);
        auto flip = [this, d, on] {
            d->set(QStringLiteral("value"), !on);
            rebuild();
        };
        return new FormBodyCheckBox(m.position, m.label, on, flip, this);
    }
    if (HIS_LOCAL::isKind(*d, "radio")) {
        const QStringList options = HIS_LOCAL::radioOptions(*d);
        std::optional<QString> current;
        // "selected" is a position in decimal: "1" of {"Yes", "No"} shows "No". A position outside
        // the list leaves nothing chosen.
        if (m.selected) {
            const int at = m.selected->toInt();
            if (at >= 0 && at < options.size()) current = options[at];
        }
        // A text that is not among the options is stored as "-1", which the range check above
        // reads as no choice. Of equal texts the first position is stored.
        auto chosen = [d, options](const QString& option) {
            d->set(QStringLiteral("selected"), QString::number(options.indexOf(option)));
        };
        return new FormBodyRadio(options, current, label, chosen, false, nullptr, this);
    }
    // The empty box keeps renderers_ in step with fields_, so a position means the same in both.
    auto* nothing = new QWidget(this);
    nothing->setObjectName(QStringLiteral("popUpBodyNothing"));
    nothing->setFixedSize(0, 0);
    return nothing;
}

// Five fields give size 3 and the groups 0 to 2 and 3 to 4; min() stops the last group at the end.
// One field gives a single group. With no fields the size is 0, but the loop is not entered, so
// the zero step does no harm.
std::vector<FormDescriptions> EMRPopUp::divideListIntoGroups(const FormDescriptions& fields) {
    std::vector<FormDescriptions> groups;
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
    heading->setProperty("role", QStringLiteral("popupHeading"));
    theme::follow(heading, [heading] {
        const auto& tokens = theme::current();
        heading->setFont(theme::fontFor(tokens, tokens.titleMedium));
    });
    // Shared by the header icon and the "Clear" button; both do nothing when no clear action was
    // given.
    auto clear = [this] {
        if (onClear_) onClear_(*this);
    };
    auto* icon = new AppIconButton(Glyph::refresh, clear,
                                   {.iconSize = 20, .width = 32, .height = 32, .colorRole = &theme::Tokens::primaryTone},
                                   panel());
    icon->setObjectName(QStringLiteral("emrPopUpHeaderIcon"));
    auto* close = new AppIconButton(Glyph::cross, [this] { leave(); },
                                    {.iconSize = 18, .width = 32, .height = 32, .colorRole = &theme::Tokens::primaryTone},
                                    panel());
    close->setObjectName(QStringLiteral("emrPopUpClose"));
    head->addWidget(heading, 1);
    head->addWidget(icon);
    head->addWidget(close);
    column->addLayout(head);

    // Must be set before rebuildBodies(), which adds the columns to it.
    columnRow_ = new QHBoxLayout();
    columnRow_->setSpacing(t.space.xl);
    column->addLayout(columnRow_);
    rebuildBodies();

    auto* footer = new QHBoxLayout();
    footer->addStretch(1);
    auto* clearButton = new AppOutlinedButton(translate("Clear"), clear, panel());
    clearButton->setObjectName(QStringLiteral("emrPopUpClear"));
    auto* save = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> {
        if (onSave_) onSave_(*this);
        co_return;
    }, panel());
    save->setObjectName(QStringLiteral("emrPopUpSave"));
    saveButton_ = save;
    footer->addWidget(clearButton);
    footer->addWidget(save);
    column->addLayout(footer);
    panelLayout()->addLayout(column);
}

void EMRPopUp::rebuild() {
    for (PopUpBody* body : bodies_) body->rebuild();
}

// The new controllers start from "content" again, so text typed into a description without that
// key is lost. Pointers taken earlier from bodies() or controllers() must not be kept past this
// call.
void EMRPopUp::rebuildBodies() {
    for (PopUpBody* old : bodies_) {
        columnRow_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    bodies_.clear();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        auto* body = new PopUpBody(columns_[i], panel());
        body->setObjectName(QStringLiteral("popUpBody%1").arg(i));
        body->setFixedSize(columnWidth, columnHeight);
        columnRow_->addWidget(body);
        bodies_.push_back(body);
    }
}

} // namespace his

#include "moc_emr_pop_up.cpp"
