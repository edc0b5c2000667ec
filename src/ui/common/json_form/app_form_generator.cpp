/*
 * Builds a form from field descriptions: AppFormGenerator cuts the list into rows, and each
 * AppFormBody makes one widget per field according to its kind. Typed text passes through typed()
 * and then deliver(), other input goes straight to deliver(); after a delay the value lands in the
 * row's values_, the row is brought up to date and the generator merges the row's values into its
 * own map for the caller. Until the timers fire a value is only waiting, so flush() must run
 * before values are read as complete. Descriptions are held by pointer, and dropdown, date and
 * time fields write the choice back into them.
 */
#include "ui/common/json_form/app_form_generator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

#include "core/base/clock.h"
#include "core/base/delay_timer.h"
#include "core/store/translator.h"
#include "ui/common/json_form/form_body_renderers.h"
#include "ui/common/form_scope.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The first four ids are the fields that a register number or insurance reading fills in. The last
// is the id under which the on or off state of a textSwitch is delivered, apart from the field's
// own id, which carries its text.
constexpr int kGenderId = 3;
constexpr int kInsuranceId = 18;
constexpr int kBirthDateId = 1;
constexpr int kAgeId = 2;
constexpr int kSwitchFlagId = 99;

bool isKind(const FormModel& m, const char* kind) { return m.type == QLatin1String(kind); }
bool isTextKind(const FormModel& m) { return isKind(m, "text") || isKind(m, "textSwitch"); }

// The date a date-like field shows: none for a value that does not read as a date.
std::optional<DateTime> readDate(const std::optional<QString>& value, const DateTime& whenAbsent) {
    // An absent value gives the caller's default, while a text that cannot be read gives none, so
    // the two cases differ in the field.
    if (!value) return whenAbsent;
    return DateTime::parseIso(value->toStdString());
}

QString dateText(const DateTime& d) { return QString::fromStdString(d.toPlainString()); }
QString flagText(bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace HIS_LOCAL
} // namespace

AppFormBody::AppFormBody(FormDescriptions fields, FormValuesChanged onChanged, std::optional<bool> required,
                         FormScope* form, QWidget* parent)
    : QWidget(parent), fields_(std::move(fields)), onChanged_(std::move(onChanged)), required_(required),
      form_(form), layout_(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("appFormBody"));
    layout_->setContentsMargins(0, 0, 0, 0);
    theme::follow(this, [this] { layout_->setSpacing(theme::current().space.md); });
    // Builds the first renderers too. No controllers exist yet at this point, so text fields get
    // their first text in controllerAt().
    refreshFromDescriptions();
}

// Only swaps the descriptions and builds. Values in them are not read into the controllers or the
// kept selections; that takes refreshFromDescriptions(), which the generator calls next when it
// rebuilds with a new list.
void AppFormBody::setFields(FormDescriptions fields) {
    fields_ = std::move(fields);
    build();
}

// Reads the descriptions again into the state the row keeps beside them (controllers, birth date,
// selections) and then builds. Kinds without such state need no branch here, because build()
// replaces their renderer when its inputs differ. A textSwitch has no branch either and keeps what
// is typed.
void AppFormBody::refreshFromDescriptions() {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FormDescription& d = *fields_[i];
        const FormModel m = FormModel::fromMap(d);
        const int position = int(i);
        if (HIS_LOCAL::isKind(m, "text")) {
            // Null clears the field; an empty text leaves what is typed.
            if (const DescValue* v = d.find(QStringLiteral("value")); v && controllers_.count(position)) {
                // Read from the description itself and not from the model, because null and absent
                // must differ: null clears the text, while a missing "value" leaves it alone.
                if (std::holds_alternative<std::monostate>(*v)) controllers_[position]->clear();
                else if (const QString* s = std::get_if<QString>(v); s && !s->isEmpty())
                    controllers_[position]->setText(*s);
            }
        } else if (HIS_LOCAL::isKind(m, "date")) {
            if (m.value && !m.value->isEmpty())
                if (auto date = DateTime::parseIso(m.value->toStdString())) birthDate_ = date;
        } else if (HIS_LOCAL::isKind(m, "dropdown")) {
            // A description without "selected" leaves the earlier choice in place, so one filled
            // in by a reading survives a refresh.
            if (m.selected && m.id == HIS_LOCAL::kGenderId) genderSelection_ = m.selected;
            if (m.selected && m.id == HIS_LOCAL::kInsuranceId) insuranceSelection_ = m.selected;
        } else if (HIS_LOCAL::isKind(m, "autoCompleteSync") && position < int(cells_.size())) {
            // The renderer is told directly, since rendererInputs() leaves out "value" for this
            // kind and build() would not notice the change. The cast gives null when the cell is
            // empty or holds another kind.
            if (auto* field = qobject_cast<FormBodyAutoCompleteAsync*>(cells_[i].widget.data()))
                field->takeValue(m.value);
        }
    }
    build();
}

TextController* AppFormBody::controller(int position) const {
    auto it = controllers_.find(position);
    return it == controllers_.end() ? nullptr : it->second;
}

QWidget* AppFormBody::renderer(int position) const {
    return position < int(cells_.size()) ? cells_[std::size_t(position)].widget.data() : nullptr;
}

// The controller belongs to the row and not to the renderer, so typed text survives when build()
// replaces the widget. The model's value is used only at creation; later calls for the position
// return the same controller unchanged.
TextController* AppFormBody::controllerAt(int position, const FormModel& m) {
    TextController*& c = controllers_[position];
    if (!c) c = new TextController(m.value.value_or(QString()), this);
    return c;
}

// The field's own setting wins, then the row's default, then the fallback of the kind: a field
// that says false stays optional in a row that says true.
bool AppFormBody::requiredOr(const FormModel& m, bool fallback) const {
    if (m.required) return *m.required;
    return required_.value_or(fallback);
}

// The record of what a renderer was made from. build() compares it with the previous one to decide
// whether to replace the widget, so any row state that makeRenderer() shows must be put in here
// too, or its changes stay invisible.
Json AppFormBody::rendererInputs(int position, const FormModel& m) const {
    Json inputs = m.toJson();
    // Text kinds hold their text in a controller, so a new "value" needs no new renderer.
    if (HIS_LOCAL::isTextKind(m) || HIS_LOCAL::isKind(m, "autoCompleteSync")) inputs.erase("value");
    inputs["position"] = position;
    if (required_) inputs["defaultRequired"] = *required_;
    if (m.id == HIS_LOCAL::kGenderId && genderSelection_) inputs["current"] = genderSelection_->toStdString();
    if (m.id == HIS_LOCAL::kInsuranceId && insuranceSelection_)
        inputs["current"] = insuranceSelection_->toStdString();
    if (m.id == HIS_LOCAL::kBirthDateId && birthDate_) inputs["birthDate"] = birthDate_->toIsoString();
    return inputs;
}

// Brings the cells in line with fields_ but keeps every renderer whose inputs are unchanged, so
// focus and open edits are not lost. When only genderSelection_ changes, for instance, only the
// cell with the gender id gets new inputs and is replaced.
void AppFormBody::build() {
    // Surplus widgets are handled before the resize, which drops the pointers to them.
    for (std::size_t i = fields_.size(); i < cells_.size(); ++i)
        if (QWidget* gone = cells_[i].widget) {
            gone->hide();
            gone->deleteLater();
        }
    cells_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FormModel m = FormModel::fromMap(*fields_[i]);
        Json inputs = rendererInputs(int(i), m);
        Cell& cell = cells_[i];
        if (cell.widget && cell.inputs == inputs) continue;
        if (QWidget* old = cell.widget) {
            layout_->removeWidget(old);
            old->hide();
            old->deleteLater();  // it may be the sender of what led here
        }
        cell.widget = makeRenderer(int(i), m);
        cell.inputs = std::move(inputs);
        // A checkbox keeps its natural width, and the zero-sized box of an unknown kind takes no
        // part; the others share the row evenly.
        const bool shares = !HIS_LOCAL::isKind(m, "checkbox") && cell.widget->maximumWidth() > 0;
        layout_->insertWidget(int(i), cell.widget, shares ? 1 : 0);
    }
}

// Chooses the widget by kind and ties its callback to this position and id. A missing id counts as
// 0, so fields without one share a single value. Switches and checkboxes are not given the form
// scope.
QWidget* AppFormBody::makeRenderer(int position, const FormModel& m) {
    const int id = m.id.value_or(0);
    FormDescriptionPtr description = fields_[std::size_t(position)];
    const bool registerNumber = description->get<bool>(QStringLiteral("registerNumber")).value_or(false);
    const bool reportsPosition = description->get<bool>(QStringLiteral("reportPosition")).value_or(false);
    FormScope* form = form_.data();
    if (HIS_LOCAL::isKind(m, "text")) {
        return new FormBodyText(controllerAt(position, m), requiredOr(m, false),
                                [this, position, id, registerNumber](const QString& t) {
                                    typed(position, id, t, registerNumber, false);
                                },
                                m, form, this);
    }
    if (HIS_LOCAL::isKind(m, "textSwitch")) {
        const bool switched = m.isSwitched.value_or(false);
        return new FormBodyTextSwitch(
            {.hint = (switched ? m.hintFirst : m.hintSecond).value_or(QString()),
             .label = (switched ? m.labelFirst : m.labelSecond).value_or(QString()),
             .format = m.format,
             .limit = m.limit,
             .enabled = m.isEnabled.value_or(true),
             .switched = switched,
             .controller = controllerAt(position, m),
             .required = m.required ? m.required : required_,
             .onChanged = [this, position, id, registerNumber](const QString& t) { typed(position, id, t, registerNumber, true); },
             .maxLines = m.maxLines.value_or(1),
             .onSwitched = [this, position](bool on) {
                 // The flag needs a slot of its own, or it would replace the text still waiting at
                 // the same position. Negative slots cannot meet a position: position 0 uses -1
                 // and position 2 uses -3.
                 deliver(-1 - position, HIS_LOCAL::kSwitchFlagId, HIS_LOCAL::flagText(on), false);
             }},
            form, this);
    }
    if (HIS_LOCAL::isKind(m, "dropdown")) {
        const QStringList options = m.options.value_or(QStringList{});
        std::vector<DropdownItem> items;
        // An item's value is its index as text, so the third option has the value "2".
        for (int i = 0; i < options.size(); ++i) items.emplace_back(translate(options[i]), QString::number(i));
        std::optional<QString> current = m.selected;
        if (id == HIS_LOCAL::kGenderId) current = genderSelection_;
        if (id == HIS_LOCAL::kInsuranceId) current = insuranceSelection_;
        // No choice counts as "0", the first option. For the second of two options the row
        // delivers "1" when the description asks for the position and the translated option text
        // otherwise; an index outside the list delivers an empty text.
        auto chosen = [this, description, position, id, options, reportsPosition](const QString& value) {
            const QString choice = value.isEmpty() ? QStringLiteral("0") : value;
            description->set(QStringLiteral("selected"), choice);
            if (id == HIS_LOCAL::kGenderId) genderSelection_ = choice;
            if (id == HIS_LOCAL::kInsuranceId) insuranceSelection_ = choice;
            const int index = choice.toInt();
            if (reportsPosition) deliver(position, id, QString::number(index), false);
            else deliver(position, id, index >= 0 && index < options.size() ? translate(options[index]) : QString(), false);
        };
        return new FormBodyDropdown(std::move(items), current, m.label.value_or(QString()), chosen,
                                    requiredOr(m, false), form, this);
    }
    if (HIS_LOCAL::isKind(m, "date")) {
        // For the birth date the kept date goes before the description, so a date read from a
        // register number shows even though the description does not hold it. Without any value
        // the field starts at 1 January 1900.
        std::optional<DateTime> shown = id == HIS_LOCAL::kBirthDateId && birthDate_
                                            ? birthDate_
                                            : HIS_LOCAL::readDate(m.value, DateTime::local(1900, 1, 1));
        return new FormBodyDate(m.label.value_or(QString()), shown,
                                [this, description, position, id](const DateTime& picked) {
                                    description->set(QStringLiteral("value"), HIS_LOCAL::dateText(picked));
                                    birthDate_ = picked;
                                    deliver(position, id, HIS_LOCAL::dateText(picked), true);
                                },
                                requiredOr(m, false), form, this);
    }
    if (HIS_LOCAL::isKind(m, "time")) {
        return new FormBodyTime(m.label.value_or(QString()), HIS_LOCAL::readDate(m.value, DateTime::local(1900, 1, 1)),
                                [this, description, position, id](const DateTime& picked) {
                                    description->set(QStringLiteral("value"), HIS_LOCAL::dateText(picked));
                                    deliver(position, id, HIS_LOCAL::dateText(picked), false);
                                },
                                requiredOr(m, false), form, this);
    }
    if (HIS_LOCAL::isKind(m, "switch")) {
        return new FormBodySwitch(m.position, m.buttonValue.value_or(false), [this, position, id](bool on) {
            deliver(position, id, HIS_LOCAL::flagText(on), true);
        }, this);
    }
    if (HIS_LOCAL::isKind(m, "autoComplete")) {
        return new FormBodyAutoComplete(m.list.value_or(QStringList{}), m.label.value_or(QString()),
                                        requiredOr(m, false),
                                        [this, position, id](const AutocompleteItem& item) {
                                            deliver(position, id, item.value, true);
                                        },
                                        form, this);
    }
    if (HIS_LOCAL::isKind(m, "checkbox")) {
        // The callback brings no state, so the value to deliver is worked out here as the opposite
        // of buttonValue. It stays the same until the description changes and build() replaces the
        // cell.
        const bool next = !m.buttonValue.value_or(false);
        return new FormBodyCheckBox(m.position, m.text, m.buttonValue.value_or(false),
                                    [this, position, id, next] { deliver(position, id, HIS_LOCAL::flagText(next), true); },
                                    this);
    }
    if (HIS_LOCAL::isKind(m, "autoCompleteSync")) {
        return new FormBodyAutoCompleteAsync(m, requiredOr(m, false),
                                             [this, position, id](const AutocompleteItem& item) {
                                                 deliver(position, id, item.value, true);
                                             },
                                             m.fetchSuggestions, form, this);
    }
    if (HIS_LOCAL::isKind(m, "dateTime")) {
        // Without a value this kind starts at the present moment, unlike date and time.
        return new FormBodyDateTime(m.label.value_or(QString()), HIS_LOCAL::readDate(m.value, Clock::now()),
                                    [this, position, id](const DateTime& picked) {
                                        deliver(position, id, HIS_LOCAL::dateText(picked), false);
                                    },
                                    requiredOr(m, false), form, this);
    }
    if (HIS_LOCAL::isKind(m, "radio")) {
        return new FormBodyRadio(m.options.value_or(QStringList{}), m.selected, m.label.value_or(QString()),
                                 [this, position, id](const QString& option) { deliver(position, id, option, false); },
                                 requiredOr(m, false), form, this);
    }
    if (HIS_LOCAL::isKind(m, "multi-dropdown")) {
        return new FormBodyMultiDropdown(
            m, [this, position, id](const QString& option) { deliver(position, id, option, false); }, form, this);
    }
    if (HIS_LOCAL::isKind(m, "multi-time-picker")) {
        return new FormBodyMultiTimeChoose(
            requiredOr(m, false), m, [this, position, id](const QString& times) { deliver(position, id, times, false); },
            form, this);
    }
    // Unknown kinds still get a widget, so that cells, layout places and field positions stay
    // aligned. Only "space" is left free to take its share of the width.
    auto* box = new QWidget(this);
    box->setObjectName(HIS_LOCAL::isKind(m, "space") ? QStringLiteral("formBodySpace")
                                                     : QStringLiteral("formBodyNothing"));
    if (!HIS_LOCAL::isKind(m, "space")) box->setFixedSize(0, 0);
    return box;
}

// One timer per slot, made on first use and used again afterwards; the interval is set only at
// creation.
DelayTimer* AppFormBody::timerFor(std::map<int, DelayTimer*>& timers, int slot, std::chrono::milliseconds interval) {
    DelayTimer*& timer = timers[slot];
    if (!timer) {
        timer = new DelayTimer(this);
        timer->setSingleShot(true);
        timer->setInterval(interval);
    }
    return timer;
}

// Each keystroke replaces the kept text and restarts the wait, so only the text standing after a
// pause is delivered.
void AppFormBody::typed(int position, int id, const QString& text, bool registerNumberField, bool switchField) {
    typedText_[position] = text;
    DelayTimer* timer = timerFor(typingTimers_, position, typingPause);
    // Without this each keystroke would add another connection, and one pause would deliver the
    // text many times.
    timer->disconnect(this);
    connect(timer, &DelayTimer::timeout, this, [this, position, id, registerNumberField, switchField] {
        const QString text = typedText_[position];
        deliver(position, id, text, false);
        // Starts only after the pause, so there is no look-up for every character.
        if (registerNumberField) lookUpRegisterNumber(text, switchField);
    });
    timer->start();
}

// Puts a value into values_ after a delay; a second change in the same slot within that time
// replaces the first and restarts the wait. With tellAtOnce the listener is called twice: right
// away with the values as they stand, without the new one, and again once it is stored.
void AppFormBody::deliver(int slot, int id, const QString& text, bool tellAtOnce) {
    if (tellAtOnce && onChanged_) onChanged_(values_);
    pending_[slot] = {id, text};
    DelayTimer* timer = timerFor(deliveryTimers_, slot, deliveryDelay);
    timer->disconnect(this);
    connect(timer, &DelayTimer::timeout, this, [this, slot] {
        auto it = pending_.find(slot);
        if (it == pending_.end()) return;
        const auto [id, text] = it->second;
        // Copied out and erased before the listener runs, because the listener may cause a new
        // delivery for this slot, which a later erase would throw away.
        pending_.erase(it);
        values_[id] = text;
        build();
        if (onChanged_) onChanged_(values_);
    });
    timer->start();
}

void AppFormBody::flush() {
    // Typing pauses first: their timeouts start deliveries, which the second pass sends.
    for (auto* timers : {&typingTimers_, &deliveryTimers_}) {
        // Collected first, so a timer that starts during the pass is not fired in the same pass.
        std::vector<DelayTimer*> waiting;
        for (const auto& [slot, timer] : *timers)
            if (timer && timer->isActive()) waiting.push_back(timer);
        for (DelayTimer* timer : waiting) {
            // Stopped before the signal is sent by hand, so the same value is not delivered a
            // second time when the time runs out.
            timer->stop();
            emit timer->timeout();
        }
    }
}

void AppFormBody::lookUpRegisterNumber(const QString& text, bool switchField) {
    (void)lookup_.start(text, switchField ? RegisterNumberLookup::Field::textSwitch : RegisterNumberLookup::Field::text);
}

void AppFormBody::showRegisterReading(const RegisterReading& reading) {
    // A place in this row, counted from 0, and so its third field; it is not the id kAgeId, though
    // both are 2. The text goes in through the controller because text renderers do not react to a
    // new "value".
    constexpr int agePosition = 2;
    if (reading.age && agePosition < int(fields_.size()) &&
        HIS_LOCAL::isTextKind(FormModel::fromMap(*fields_[agePosition])))
        if (TextController* age = controller(agePosition)) age->setText(*reading.age);
    // Only the parts that were read are written, so a partial reading leaves the earlier values.
    // Gender and birth date are kept twice: values_ holds the text for the listener, while
    // genderSelection_ and birthDate_ are what build() shows. These values skip the delay and are
    // reported in one call.
    if (reading.birthDate) values_[HIS_LOCAL::kBirthDateId] = *reading.birthDate;
    if (reading.age) values_[HIS_LOCAL::kAgeId] = *reading.age;
    if (reading.gender) values_[HIS_LOCAL::kGenderId] = *reading.gender;
    if (reading.genderSelection) genderSelection_ = reading.genderSelection;
    if (reading.birthDay) birthDate_ = reading.birthDay;
    build();
    if (onChanged_) onChanged_(values_);
}

// Only stores the reading: it neither redraws nor reports, and the dropdown takes the selection at
// the next build().
void AppFormBody::showInsurance(const InsuranceReading& reading) {
    values_[HIS_LOCAL::kInsuranceId] = reading.label;
    insuranceSelection_ = reading.selection;
}

AppFormGenerator::AppFormGenerator(FormDescriptions fields, Options options, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), fields_(std::move(fields)), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("appFormGenerator"));
    // cut() moves forward by this number, so with 0 its loop would never end.
    options_.columnCount = std::max(options_.columnCount, 1);
    layout_->setContentsMargins(0, 0, 0, 0);
    theme::follow(this, [this] { layout_->setSpacing(theme::current().space.md); });
    cut();
}

// For descriptions changed in place: the rows point to them, so reading them again is enough and
// no new cut is needed.
void AppFormGenerator::rebuild() {
    for (AppFormBody* row : rows_) row->refreshFromDescriptions();
}

void AppFormGenerator::rebuild(FormDescriptions fields) {
    fields_ = std::move(fields);
    if (fields_.size() != cutFrom_) cut();
    rebuild();
}

// Seven fields in three columns give rows of 3, 3 and 1. Rows that already exist are reused
// through setFields(), which keeps their controllers and typed text; surplus rows go from the end
// and missing ones are added there.
void AppFormGenerator::cut() {
    cutFrom_ = fields_.size();
    const std::size_t columns = std::size_t(options_.columnCount);
    std::vector<FormDescriptions> slices;
    for (std::size_t start = 0; start < fields_.size(); start += columns)
        slices.emplace_back(fields_.begin() + std::ptrdiff_t(start),
                            fields_.begin() + std::ptrdiff_t(std::min(start + columns, fields_.size())));
    // Rows keep their state by position.
    while (rows_.size() > slices.size()) {
        AppFormBody* gone = rows_.back();
        rows_.pop_back();
        gone->hide();
        gone->deleteLater();
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
        if (i < rows_.size()) {
            rows_[i]->setFields(std::move(slices[i]));
            continue;
        }
        auto* row = new AppFormBody(std::move(slices[i]), [this](const FormValueMap& m) { rowChanged(m); },
                                    options_.required, options_.formKey, this);
        layout_->addWidget(row);
        rows_.push_back(row);
    }
}

// Ends the waiting in each row, so that values still held back by a timer reach onChanged before
// this returns.
void AppFormGenerator::flush() {
    for (AppFormBody* row : rows_) row->flush();
}

// A row sends its whole map, not only the change. Merging by id leaves the other rows' values
// alone; when two rows use the same id, the one that reported last wins, and values of removed
// rows stay.
void AppFormGenerator::rowChanged(const FormValueMap& rowValues) {
    for (const auto& [id, text] : rowValues) values_[id] = text;
    if (options_.onChanged) options_.onChanged(values_);
}

} // namespace his

#include "moc_app_form_generator.cpp"
