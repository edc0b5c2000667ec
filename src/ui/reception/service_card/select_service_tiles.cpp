/*
 * Builds the rows that show a chosen service, either as read-only fields in one line or as
 * labelled lines that can be tapped. A tile holds its index within its group and a link to the
 * cart; removals and changes of quantity, date, urgency or specialty go to the cart under that
 * index. Widgets are made once in the constructor, and render then fills them from an entry, so a
 * changed entry can be shown again without rebuilding the tile. The line-style base leaves that
 * first render to its derived tiles, whose extra controls must exist by then. The package tile
 * stands apart: it owns its package, knows no cart and passes a press of its add button to a
 * callback.
 */
#include "ui/reception/service_card/select_service_tiles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/templates_dialogs.h"
#include "core/app/ui_ports.h"
#include "core/base/clock.h"
#include "core/base/date_extensions.h"
#include "core/base/json.h"
#include "core/base/json_parse.h"
#include "core/lookup/service_card_entries.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/text_controller.h"
#include "ui/common/wheel_date_time_dialog.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

// Runs an action when the watched widget is released under the pointer.
class TapFilter : public QObject {
public:
    TapFilter(std::function<void()> onTap, QObject* parent) : QObject(parent), onTap_(std::move(onTap)) {}
    // Returning true ends the release here, so the watched widget does not handle it as well.
    // Without an action the event takes its normal way.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && onTap_) {
            // The action is copied first, because running it may lead to the deletion of this
            // filter and its member with it.
            const auto action = onTap_;
            action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> onTap_;
};

// A read-only one-line field whose label shows only on the first tile of a group.
AppFormField* readOnlyField(QWidget* parent, const char* name, const QString& label, TextController* text,
                            std::optional<int> width = std::nullopt) {
    // The field shows the controller's text, so callers change what is shown through the
    // controller and need not touch the field.
    AppFormField::Options o;
    o.label = label;
    o.controller = text;
    o.readOnly = true;
    o.labelGap = 4;
    auto* field = new AppFormField(std::move(o), nullptr, parent);
    field->setObjectName(QString::fromLatin1(name));
    // The text cannot be edited, so a button that empties it has no place here.
    if (QWidget* clear = field->clearButton()) clear->hide();
    // Without a width the field is left to the layout; the name fields use this to take the space
    // the fixed fields leave.
    if (width) field->setFixedWidth(*width);
    return field;
}

// "LABORATORY" → the translation, first letter upper case, the rest lower case.
QString titleCase(const std::string& key) {
    // The case is changed on the translated text, not on the key, so the result follows the user's
    // language. An empty translation is returned as it is.
    const QString text = translate(QString::fromStdString(key));
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1).toLower();
}

// A form value holds either a date object or JSON, and each goes to the matching formatter with
// the same pattern. A null value gives an empty text, so callers can pass the result of a lookup
// unchecked.
QString formatted(const FormValue* value, std::string_view format) {
    if (!value) return {};
    if (value->isDateTime()) return QString::fromStdString(DateTimeFormatting::toStringFormatted(value->dateTime(), format));
    return QString::fromStdString(DateTimeFormatting::toStringFormatted(value->json(), format));
}

// The pointer leads into the entry's own body, so use it while the entry is alive and unchanged.
// An entry without a body gives null.
const FormValue* bodyValue(const LcAddedService& entry, std::string_view key) {
    return entry.additionalBody ? entry.additionalBody->find(key) : nullptr;
}

// The whole specialty as JSON text serves as the dropdown's value. The radiology tile parses it
// back when one is chosen and builds the same text again to select one, so both sides must go
// through this function.
QString specialtyValue(const Specialty& specialty) { return QString::fromStdString(specialty.toJson().dump()); }

AppIconButton* removeButtonFor(QWidget* parent, std::function<void()> onTap) {
    auto* button = new AppIconButton(Glyph::bin, std::move(onTap),
                                     AppIconButton::Options{.iconSize = 20, .width = 32, .height = 32,
                                                            .colorRole = &theme::Tokens::danger},
                                     parent);
    button->setObjectName(QStringLiteral("serviceTileRemove"));
    button->setToolTip(translate("Delete"));
    return button;
}

QHBoxLayout* rowLayout(QWidget* tile) {
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.sm);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// ---- the tapped line

ServiceTileLine::ServiceTileLine(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    // setLine writes the value in bold markup, which needs the rich text format.
    setTextFormat(Qt::RichText);
}

// Both parts are escaped because the label reads its text as markup; a service name with an
// ampersand or angle bracket would otherwise be shown wrongly. The plain value is kept apart from
// the marked-up text.
void ServiceTileLine::setLine(const QString& label, const QString& value) {
    value_ = value;
    setText(label.toHtmlEscaped() + QStringLiteral(": <b>") + value.toHtmlEscaped() + QStringLiteral("</b>"));
}

void ServiceTileLine::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (onTap_ && event->button() == Qt::LeftButton) {
        // As in the filter above, the copy keeps the action alive if running it deletes this line;
        // no member is used afterwards.
        const auto action = onTap_;
        action();
    }
}

// ---- shared

ServiceEntryTile::ServiceEntryTile(SelectServiceProvider& cart, int index, Action onChoosePerformer, QWidget* parent)
    : QWidget(parent), cart_(&cart), index_(index), onChoosePerformer_(std::move(onChoosePerformer)) {}

// For a name N and a start on 5 March at 14:30 the text is "N (03/05 14:30)". Without a start time
// the brackets stay and are empty.
QString ServiceEntryTile::performerText(const LcAddedService& entry) {
    return QString::fromStdString(entry.performerName()) + QStringLiteral(" (") +
           HIS_LOCAL::formatted(HIS_LOCAL::bodyValue(entry, "startDateTime"), "MM/dd HH:mm") + QStringLiteral(")");
}

// The total for the entry, not the unit price: 1500 with a quantity of 3 shows 4500 and the
// currency sign. A service without a price counts as zero.
QString ServiceEntryTile::linePrice(const LcAddedService& entry) {
    const Money price = entry.service->price.value_or(Money());
    return QString::fromStdString(price.times(entry.quantity).decimalText()) +
           QStringLiteral("₮");
}

// The date may be stored as a date object or as ISO text in JSON, and both are read here. Other
// JSON types give no date, and the tile then shows an empty date line.
std::optional<DateTime> ServiceEntryTile::scheduledDate(const LcAddedService& entry) {
    const FormValue* value = HIS_LOCAL::bodyValue(entry, "scheduledDate");
    if (!value) return std::nullopt;
    if (value->isDateTime()) return value->dateTime();
    if (value->json().is_string()) return DateTime::parseIso(value->json().get<std::string>());
    return std::nullopt;
}

// ---- the field-row tiles

SelectServiceListTile::SelectServiceListTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                             Action onChoosePerformer, QWidget* parent, bool numbered)
    : ServiceEntryTile(cart, index, std::move(onChoosePerformer), parent) {
    // The two object names tell the numbered tile from the outpatient one, which shares this
    // constructor and differs in the name and the missing number.
    setObjectName(numbered ? QStringLiteral("selectServiceListTile") : QStringLiteral("selectServiceOutPatientListTile"));
    const bool first = index == 0;
    auto* row = HIS_LOCAL::rowLayout(this);
    if (numbered) {
        auto* number = new QLabel(QString::number(index + 1) + QStringLiteral("."), this);
        number->setObjectName(QStringLiteral("serviceTileNumber"));
        number->setFont(theme::fontFor(theme::current(), theme::current().bodySmall));
        row->addWidget(number, 0, Qt::AlignBottom);
    }
    // The controllers start empty and render fills them at the end, so the first showing and later
    // updates take the same path.
    nameText_ = new TextController(QString(), this);
    priceText_ = new TextController(QString(), this);
    performerText_ = new TextController(QString(), this);
    name_ = HIS_LOCAL::readOnlyField(this, "serviceTileName", (first ? translate("Service_name") : QString()), nameText_);
    price_ = HIS_LOCAL::readOnlyField(this, "serviceTilePrice", (first ? translate("Price") : QString()), priceText_, 100);
    performer_ = HIS_LOCAL::readOnlyField(this, "serviceTilePerformer", (first ? translate("Practitioner/date") : QString()),
                                          performerText_, 160);
    // The cursor and the filter go on the inner input, as that is the widget that receives the
    // mouse, not the form field around it.
    performer_->editor()->input()->setCursor(Qt::PointingHandCursor);
    // The tile is the filter's parent, so the filter and the tile pointer it captures go away
    // together.
    performer_->editor()->input()->installEventFilter(new HIS_LOCAL::TapFilter(
        [this] {
            if (onChoosePerformer_) onChoosePerformer_();
        },
        this));
    // Group and id are copied, because the entry is a reference that may not outlive the
    // constructor while the button does.
    const std::string group = entry.service->baseType.value_or("");
    const std::optional<std::string> id = entry.service->id;
    // The index is read when the button is pressed, whereas group and id are those of the entry
    // the tile was built for.
    remove_ = HIS_LOCAL::removeButtonFor(this, [this, group, id] {
        if (cart_) cart_->removeService(index_, group, id);
    });
    row->addWidget(name_, 1);
    row->addWidget(price_);
    row->addWidget(performer_);
    row->addWidget(remove_, 0, Qt::AlignBottom);
    render(entry);
}

// Replaces the texts alone. The number and the column labels depend on the index and are settled
// in the constructor, so this call does not move a tile to another place.
void SelectServiceListTile::render(const LcAddedService& entry) {
    nameText_->setText(QString::fromStdString(entry.service->name.value_or("")));
    priceText_->setText(linePrice(entry));
    performerText_->setText(performerText(entry));
}

SelectServiceOutPatientListTile::SelectServiceOutPatientListTile(SelectServiceProvider& cart, int index,
                                                                 const LcAddedService& entry, Action onChoosePerformer,
                                                                 QWidget* parent)
    : SelectServiceListTile(cart, index, entry, std::move(onChoosePerformer), parent, false) {}

// Gives a whole number of at least 1, or nothing. Spaces around it are dropped, so " 3 " reads as
// 3, while an empty text, "0", "-2", "2.5" and a number too large for an int give nothing. The
// validator and the change handler both use it and so agree on what is valid.
std::optional<int> SelectServiceProductListTile::readQuantity(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < 1) return std::nullopt;
    return value;
}

SelectServiceProductListTile::SelectServiceProductListTile(SelectServiceProvider& cart, int index,
                                                           const LcAddedService& entry, QWidget* parent)
    : ServiceEntryTile(cart, index, {}, parent) {
    // A product has no performer here: the base gets an empty action and the row has a quantity
    // field instead.
    setObjectName(QStringLiteral("selectServiceProductListTile"));
    const bool first = index == 0;
    auto* row = HIS_LOCAL::rowLayout(this);
    nameText_ = new TextController(QString(), this);
    // The quantity is taken from the entry once, here; afterwards the field leads and the cart is
    // told of each change.
    quantityText_ = new TextController(QString::number(entry.quantity), this);
    priceText_ = new TextController(QString(), this);
    name_ = HIS_LOCAL::readOnlyField(this, "serviceTileName", (first ? translate("Product_name") : QString()), nameText_);
    AppFormField::Options q;
    q.label = (first ? translate("Quantity") : QString());
    q.controller = quantityText_;
    q.labelGap = 4;
    // Flags the same texts that the change handler turns into 1: after typing "abc" the field
    // shows the error while the cart is given a quantity of 1.
    q.validators = {[](const std::optional<QString>& text) -> std::optional<QString> {
        if (readQuantity(text.value_or(QString()))) return std::nullopt;
        return translate("Must_be_a_number");
    }};
    q.onChanged = [this](const QString& text) {
        // Anything but a whole number of at least 1 counts as 1.
        if (cart_) cart_->onChangedQuantity(index_, readQuantity(text).value_or(1));
    };
    quantity_ = new AppFormField(std::move(q), nullptr, this);
    quantity_->setObjectName(QStringLiteral("serviceTileQuantity"));
    if (QWidget* clear = quantity_->clearButton()) clear->hide();
    quantity_->setFixedWidth(100);
    price_ = HIS_LOCAL::readOnlyField(this, "serviceTilePrice", (first ? translate("Price") : QString()), priceText_, 100);
    const std::optional<std::string> id = entry.service->id;
    // Products are removed under the fixed product group, not under the service's base type as in
    // the list tile.
    remove_ = HIS_LOCAL::removeButtonFor(this, [this, id] {
        if (cart_) cart_->removeService(index_, SelectServiceProvider::kProductGroup, id);
    });
    row->addWidget(name_, 1);
    row->addWidget(quantity_, 0, Qt::AlignTop);
    row->addWidget(price_, 0, Qt::AlignTop);
    row->addWidget(remove_, 0, Qt::AlignBottom);
    render(entry);
}

// Writing the quantity back would disturb typing. Emptying the field sends 1 to the cart; if that
// 1 were put into the field, a following 5 would read as 15.
void SelectServiceProductListTile::render(const LcAddedService& entry) {
    // The quantity stays as typed; the cart follows it.
    nameText_->setText(QString::fromStdString(entry.service->name.value_or("")));
    // Depends on the quantity in the entry, so the price needs a new render after the quantity has
    // changed.
    priceText_->setText(linePrice(entry));
}

// ---- the insurance split

ExamPaymentInfoWidget::ExamPaymentInfoWidget(const SelectServiceProvider& cart, std::string examCode, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("examPaymentInfo"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(theme::current().space.md);
    // The split is looked up once, when the widget is built; a split that arrives or changes later
    // needs a new widget.
    const EmdHicsExam* exam = cart.getEmdHicsExam(examCode);
    if (!exam) {
        // Hiding it explicitly keeps it hidden when the parent tile is shown. No labels are made
        // on this path, which is why the text getters below test their pointers.
        hide();
        return;
    }
    // A missing amount gives an empty text, so it is not mistaken for an amount of zero.
    const auto amount = [](const std::optional<Money>& value) {
        return value ? QString::fromStdString(value->format()) : QString();
    };
    // The citizen's part in bold red.
    citizen_ = new QLabel(this);
    citizen_->setObjectName(QStringLiteral("examPaymentCitizen"));
    // The colour is written into the markup, so the text has to be built again from the theme in
    // use. The amount is captured as text, which spares the callback from holding on to the exam.
    // Filling both places in one arg call keeps a percent sign in the amount from being taken for
    // a placeholder.
    theme::follow(citizen_, [label = citizen_, part = amount(exam->amountCit).toHtmlEscaped()] {
        label->setText(QStringLiteral("Иргэн төлөх: <b><span style=\"color:%1\">%2</span></b>")
                           .arg(theme::current().danger.name(), part));
    });
    insurance_ = new QLabel(QStringLiteral("Даатгалаас: <b>") + amount(exam->amountHi).toHtmlEscaped() + QStringLiteral("</b>"),
                            this);
    insurance_->setObjectName(QStringLiteral("examPaymentInsurance"));
    row->addWidget(citizen_);
    row->addWidget(insurance_);
    row->addStretch(1);
}

// Gives the label's markup, bold and colour included, not plain text; it is empty when no split
// was found. The insurance text below works the same way.
QString ExamPaymentInfoWidget::citizenText() const { return citizen_ ? citizen_->text() : QString(); }
QString ExamPaymentInfoWidget::insuranceText() const { return insurance_ ? insurance_->text() : QString(); }

// ---- the labelled-line tiles

ServiceLinesTile::ServiceLinesTile(SelectServiceProvider& cart, int index, const LcAddedService& entry,
                                   Action onChoosePerformer, const char* group, QWidget* parent)
    : ServiceEntryTile(cart, index, std::move(onChoosePerformer), parent) {
    // Two panels are built: lines_ on the left for the labelled lines and side_ on the right for
    // the buttons. Derived tiles add their own controls to one of them and then call render
    // themselves, since render touches those controls.
    auto* row = HIS_LOCAL::rowLayout(this);
    auto* left = new QWidget(this);
    lines_ = new QVBoxLayout(left);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(theme::current().space.xs);
    name_ = new ServiceTileLine(left);
    name_->setObjectName(QStringLiteral("serviceTileNameLine"));
    price_ = new ServiceTileLine(left);
    price_->setObjectName(QStringLiteral("serviceTilePriceLine"));
    exam_ = new ExamPaymentInfoWidget(cart, entry.service->examCode.value_or(""), left);
    performer_ = new ServiceTileLine(left);
    performer_->setObjectName(QStringLiteral("serviceTilePerformerLine"));
    performer_->setOnTap([this] {
        if (onChoosePerformer_) onChoosePerformer_();
    });
    date_ = new ServiceTileLine(left);
    date_->setObjectName(QStringLiteral("serviceTileDateLine"));
    // The task is started and not awaited; it runs on after this handler returns, so chooseDate
    // has to guard against the tile's deletion itself.
    date_->setOnTap([this] { (void)chooseDate(); });
    lines_->addWidget(name_);
    lines_->addWidget(price_);
    lines_->addWidget(exam_);
    lines_->addWidget(performer_);
    lines_->addWidget(date_);
    row->addWidget(left, 1);
    auto* right = new QWidget(this);
    side_ = new QVBoxLayout(right);
    side_->setContentsMargins(0, 0, 0, 0);
    side_->setSpacing(theme::current().space.xs);
    // The group comes from the derived class, not from the service, and is copied into a string
    // that the button's action can own.
    const std::string groupKey = group;
    const std::optional<std::string> id = entry.service->id;
    remove_ = HIS_LOCAL::removeButtonFor(right, [this, groupKey, id] {
        if (cart_) cart_->removeService(index_, groupKey, id);
    });
    side_->addWidget(remove_, 0, Qt::AlignRight);
    row->addWidget(right, 0, Qt::AlignTop);
}

// The price comes in as finished text because the tiles differ on a missing one: the laboratory
// tile shows zero, the radiology tile an empty text.
void ServiceLinesTile::renderLines(const LcAddedService& entry, const QString& price) {
    name_->setLine(translate("Name"), QString::fromStdString(entry.service->name.value_or("")));
    price_->setLine(translate("Price"), price);
    performer_->setLine(translate("Appointment_or_queue"), performerText(entry));
    // Kept as a member so that the date dialog opens on the date the line shows.
    shownDate_ = scheduledDate(entry);
    date_->setLine(translate("Scheduled_date"),
                   shownDate_ ? QString::fromStdString(DateTimeFormatting::toStringFormatted(*shownDate_, "MM/dd/yyyy HH:mm"))
                              : QString());
}

// Opens on the shown date, or on the present time if there is none. A chosen date goes to
// dateChosen, through which the laboratory and radiology tiles each call their own cart method.
QCoro::Task<void> ServiceLinesTile::chooseDate() {
    const QPointer<ServiceLinesTile> self(this);
    const std::optional<DateTime> start = shownDate_ ? shownDate_ : std::optional<DateTime>(Clock::now());
    const std::optional<DateTime> chosen = co_await showHisAppDatePicker(this, start);
    // The tile may be deleted while the dialog is open, so the pointer is tested before any member
    // is used. A dialog closed without a choice changes nothing.
    if (!self || !chosen) co_return;
    dateChosen(*chosen);
}

SelectServiceLaboratoryPatientListTile::SelectServiceLaboratoryPatientListTile(SelectServiceProvider& cart, int index,
                                                                               const LcAddedService& entry,
                                                                               Action onChoosePerformer, QWidget* parent)
    : ServiceLinesTile(cart, index, entry, std::move(onChoosePerformer), "LABORATORY", parent),
      serviceId_(entry.service->id.value_or("")) {
    setObjectName(QStringLiteral("selectServiceLaboratoryPatientListTile"));
    // The base keeps the layout but not the panel it sits on, so the panel is fetched from the
    // layout to be the parent of the new controls.
    QWidget* right = side_->parentWidget();
    // The button exists just for pathology tests, as it opens their request form; for other tests
    // see_ is not set here.
    if (ServiceCardEntries::isPathology(*entry.service)) {
        see_ = new AppOutlinedButton(translate("See"), [this] { (void)see(); }, right);
        see_->setObjectName(QStringLiteral("serviceTileSee"));
        side_->addWidget(see_, 0, Qt::AlignRight);
    }
    // The box starts unticked, and the render call at the end of the constructor sets it from the
    // entry.
    urgent_ = new AppCheckbox(false, [this](bool value) {
        if (cart_) cart_->onChangeLabPriority(index_, value);
    }, {}, right);
    urgent_->setObjectName(QStringLiteral("serviceTileUrgent"));
    side_->addWidget(urgent_, 0, Qt::AlignRight);
    render(entry);
}

void SelectServiceLaboratoryPatientListTile::render(const LcAddedService& entry) {
    // This is the unit price; unlike linePrice it is not multiplied by the quantity.
    const Money price = entry.service->price.value_or(Money());
    renderLines(entry, QString::fromStdString(price.format()));
    const FormValue* urgent = HIS_LOCAL::bodyValue(entry, "urgent");
    // The box is ticked for the JSON value true alone. A missing value, or the text "true", leaves
    // it unticked.
    urgent_->setValue(urgent && urgent->json() == Json(true));
}

// Passes the date and nothing else from the body. The line itself is not changed here; it shows
// the new date at the next render.
void SelectServiceLaboratoryPatientListTile::dateChosen(const DateTime& date) {
    if (cart_) cart_->onChangeLabAdditional(index_, FormValues{{"scheduledDate", date}});
}

// Opens the request form in view mode for this tile's service.
QCoro::Task<void> SelectServiceLaboratoryPatientListTile::see() {
    if (!cart_) co_return;
    const auto& settings = cart_->settings();
    // The patient, visit and base type are read before the dialog opens, and nothing of the tile
    // is used after the wait, so the tile may go away meanwhile. Without a patient getter the
    // patient id is empty.
    ServiceCardEntries::Place place{settings.getPatientId ? settings.getPatientId() : std::string(), cart_->visitId(),
                                    settings.fromBaseType};
    const Json arguments = ServiceCardEntries::pathologyFormArguments(DialogType::view, place, serviceId_);
    // Closing it changes nothing in the cart.
    (void)co_await openDialogFrom(this, templates_dialogs::kArchTypeForm, arguments);
}

SelectServiceRadiologyListTile::SelectServiceRadiologyListTile(SelectServiceProvider& cart, int index,
                                                               const LcAddedService& entry, Action onChoosePerformer,
                                                               QWidget* parent)
    : ServiceLinesTile(cart, index, entry, std::move(onChoosePerformer), "RADIOLOGY", parent) {
    setObjectName(QStringLiteral("selectServiceRadiologyListTile"));
    QWidget* left = lines_->parentWidget();
    const std::vector<Specialty> specialities = entry.service->specialities.value_or(std::vector<Specialty>());
    std::vector<DropdownItem> items;
    for (const Specialty& s : specialities) items.emplace_back(QString::fromStdString(s.name.value_or("")), HIS_LOCAL::specialtyValue(s));
    AppDropdown::Options o;
    o.width = 200;
    o.hideLabel = true;
    // A choice needs at least two specialties. With one, it is selected and the dropdown is
    // locked; with none, the dropdown is empty and locked.
    o.enabled = specialities.size() > 1;
    o.canClear = false;
    if (specialities.size() == 1) o.selectedValue = HIS_LOCAL::specialtyValue(specialities.front());
    specialty_ = new AppDropdown(
        std::move(items),
        [this](const std::optional<QString>& value) {
            // No value means nothing was chosen, and the cart is left as it is.
            if (!cart_ || !value) return;
            const Json map = parseJsonOrDiscarded(value->toStdString());
            // The value should be the JSON text made by specialtyValue; text that does not parse
            // to an object is ignored.
            if (!map.is_object()) return;
            // The specialty is sent whole and also as separate id and name. One with id "7" and
            // name "X" gives specialtyId "7" and specialtyName "X". Each key is tested before it
            // is read, because a constant JSON object must not be indexed by a key it lacks; JSON
            // null takes the missing value's place.
            FormValues chosen{{"specialty", map},
                              {"specialtyId", map.contains("id") ? map["id"] : Json()},
                              {"specialtyName", map.contains("name") ? map["name"] : Json()}};
            cart_->onChangeRadiologyAdditional(index_, chosen);
        },
        std::move(o), nullptr, left);
    specialty_->setObjectName(QStringLiteral("serviceTileSpecialty"));
    auto* line = new QHBoxLayout;
    line->setSpacing(theme::current().space.sm);
    line->addWidget(new QLabel(translate("Specialty") + QStringLiteral(": "), left));
    line->addWidget(specialty_);
    line->addStretch(1);
    lines_->addLayout(line);
    render(entry);
}

void SelectServiceRadiologyListTile::render(const LcAddedService& entry) {
    // Kept optional so that a missing price shows as an empty text and not as zero.
    const std::optional<Money> price = entry.service->price;
    renderLines(entry, price ? QString::fromStdString(price->format()) : QString());
    // A single specialty was already selected in the constructor, so the entry is consulted just
    // when there was a choice to make.
    if (entry.service->specialities && entry.service->specialities->size() > 1) {
        const FormValue* id = HIS_LOCAL::bodyValue(entry, "specialtyId");
        // Matches by id and then selects by the full JSON text, which is what the dropdown knows
        // its items by. Without a stored id the selection stays as it is.
        for (const Specialty& s : *entry.service->specialities)
            if (id && s.id && id->json() == Json(*s.id)) specialty_->setSelectedValue(HIS_LOCAL::specialtyValue(s));
    }
}

// Uses the same cart method as the specialty choice, here with the date alone.
void SelectServiceRadiologyListTile::dateChosen(const DateTime& date) {
    if (cart_) cart_->onChangeRadiologyAdditional(index_, FormValues{{"scheduledDate", date}});
}

// ---- the package tile

SelectServicePackageListTile::SelectServicePackageListTile(PractitionerPackageService package, int index,
                                                           std::function<void()> onAdd, QWidget* parent)
    : QWidget(parent), package_(std::move(package)) {
    setObjectName(QStringLiteral("selectServicePackageListTile"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.xs);
    auto* row = new QHBoxLayout;
    row->setSpacing(t.space.sm);
    toggle_ = new AppIconButton(Glyph::arrowDown, [this] { setExpanded(!expanded_); }, this);
    toggle_->setObjectName(QStringLiteral("packageTileToggle"));
    // The parameter was moved into package_ in the initialiser list, so from here on the member
    // must be read, not the parameter.
    auto* nameText = new TextController(QString::fromStdString(package_.name.value_or("")), this);
    AppFormField* name = HIS_LOCAL::readOnlyField(this, "packageTileName", (index == 0 ? translate("Name") : QString()), nameText);
    // The tile adds nothing itself; the owner's callback decides what a press does.
    add_ = new AppIconButton(Glyph::plus, std::move(onAdd), AppIconButton::Options{.width = 40}, this);
    add_->setObjectName(QStringLiteral("packageTileAdd"));
    row->addWidget(toggle_, 0, Qt::AlignBottom);
    row->addWidget(name, 1);
    row->addWidget(add_, 0, Qt::AlignBottom);
    column->addLayout(row);

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("packageTileServices"));
    list_->setWidgetResizable(true);
    list_->setFrameShape(QFrame::StyledPanel);
    auto* rows = new QWidget(list_->viewport());
    auto* lines = new QVBoxLayout(rows);
    lines->setContentsMargins(t.space.sm, t.space.sm, t.space.sm, t.space.sm);
    lines->setSpacing(t.space.xs);
    // Counts from 0: the first row carries the column labels, and the shown number is one higher.
    int position = 0;
    for (const Service& service : package_.services) {
        const bool first = position == 0;
        auto* line = new QWidget(rows);
        line->setObjectName(QStringLiteral("packageTileService"));
        auto* cells = HIS_LOCAL::rowLayout(line);
        cells->addWidget(new QLabel(QString::number(position + 1) + QStringLiteral("."), line), 0, Qt::AlignBottom);
        cells->addWidget(HIS_LOCAL::readOnlyField(line, "packageServiceName", (first ? translate("Name") : QString()),
                                                  new TextController(QString::fromStdString(service.name.value_or("")), line)),
                         1);
        cells->addWidget(HIS_LOCAL::readOnlyField(line, "packageServiceType", (first ? translate("Type") : QString()),
                                                  new TextController(HIS_LOCAL::titleCase(service.baseType.value_or("")), line),
                                                  100));
        // A service without a price is shown here with a price of zero.
        cells->addWidget(HIS_LOCAL::readOnlyField(
            line, "packageServicePrice", (first ? translate("Price") : QString()),
            new TextController(QString::fromStdString(service.price.value_or(Money()).format("", ",")), line), 100));
        lines->addWidget(line);
        ++position;
    }
    // The rows are handed over after their layout is set and filled; Qt requires the layout to be
    // there before this call, or the content does not show.
    list_->setWidget(rows);
    // Six or more services get a fixed height of 200 and scroll within it; five or fewer are shown
    // in full without a scroll bar.
    if (package_.services.size() >= 6) {
        list_->setFixedHeight(200);
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        // As high as its rows, whatever the style makes of them.
        list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The two settings work together: the first makes the area's size hint follow its content,
        // the second makes the layout keep to that hint as the height.
        list_->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
        list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    column->addWidget(list_);
}

// Changes the flag, the arrow and the list together, so that they cannot disagree; the toggle
// button goes through here too. The down arrow stands for an open list, the right chevron for a
// closed one.
void SelectServicePackageListTile::setExpanded(bool expanded) {
    expanded_ = expanded;
    toggle_->setCodePoint(expanded_ ? Glyph::arrowDown : Glyph::chevronRight);
    list_->setVisible(expanded_);
}

} // namespace his

#include "moc_select_service_tiles.cpp"
