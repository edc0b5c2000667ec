/*
 * Builds the bedside entry dialogs for vital signs, neurological status, the respiratory system
 * and glucosuria on a common base that supplies the date field and the button row. Each dialog
 * keeps its values in a provider: controls report to it, and its changed signal leads back to a
 * refresh. Vital signs and neurological status lay out their controls by hand and refresh all of
 * them, while the other two generate a form from JSON descriptions and build it anew on Clear. A
 * constructor adds the date field first, then its content, then the buttons.
 */
#include "ui/nursing/bedside_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_check_tile.h"
#include "ui/common/app_choice_fields.h"
#include "ui/common/app_date_time_fields.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/flow_layout.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kNarrowShare = 0.3;
constexpr int kRadioRowHeight = 40;
constexpr int kStripGap = 8;
constexpr int kPupilBox = 30;
constexpr int kPupilCaption = 20;
constexpr int kCheckTileWidth = 180;

// Each item pairs a translated caption with the original key as its value, so the provider
// receives the same keys whatever the language.
std::vector<DropdownItem> choiceItems(const QStringList& texts) {
    std::vector<DropdownItem> items;
    for (const QString& text : texts) items.emplace_back(translate(text), text);
    return items;
}

// A missing key and a value that is not a string both give an empty text, so callers need no check
// of their own.
QString jsonText(const Json& field, const char* key) {
    const auto it = field.find(key);
    return it != field.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The described form's field of a holder's description: labels and hints translated, options
// left as keys (the dropdown translates them).
FormDescriptionPtr bedsideDescription(const Json& field) {
    auto d = FormDescription::make({
        {QStringLiteral("type"), jsonText(field, "type")},
        {QStringLiteral("label"), translate(jsonText(field, "label"))},
        {QStringLiteral("hint"), translate(jsonText(field, "hint"))},
        {QStringLiteral("id"), field.value("id", 0)},
    });
    // Indexing a const JSON object with a missing key is undefined, so presence is checked first.
    // Entries that are not strings are skipped, and "selected" is passed on only together with
    // options.
    if (field.contains("options")) {
        QStringList options;
        for (const Json& option : field["options"])
            if (option.is_string()) options << QString::fromStdString(option.get<std::string>());
        d->set(QStringLiteral("options"), options);
        d->set(QStringLiteral("selected"), jsonText(field, "selected"));
    }
    // Set only when present, so that the description can tell an absent entry from an empty one.
    if (field.contains("format")) d->set(QStringLiteral("format"), jsonText(field, "format"));
    if (field.contains("trailingText")) d->set(QStringLiteral("trailingText"), jsonText(field, "trailingText"));
    return d;
}

QWidget* radioRow(AppRadioGroup* group, QWidget* parent) {
    group->setParent(parent);
    group->setMinimumHeight(kRadioRowHeight);
    return group;
}

// Opens a dialog of type D over the whole window of the caller's widget and finishes when it
// closes, dropping its result. The raw parent pointer is used only before the suspension, so the
// caller's widget may disappear while the dialog is open.
template <class D> QCoro::Task<void> showBedside(QWidget* parent) {
    auto* dialog = new D(parent ? parent->window() : nullptr);
    dialog->setBarrierDismissible(true);
    (void)co_await showModal(dialog);
}

} // namespace HIS_LOCAL
} // namespace

// titleKey is translated here but dateLabel is shown as given, so a subclass that wants it
// translated does so before passing it.
BedsideDialog::BedsideDialog(QWidget* parent, const char* titleKey, const QString& dateLabel, const char* name)
    : DivavEduvAlertDialog(parent, translate(titleKey)), dateLabel_(dateLabel) {
    setObjectName(QString::fromLatin1(name));
}

void BedsideDialog::addDateField(const DateTime& value, std::function<void(std::optional<DateTime>)> onChange) {
    measuredAt_ = new AppFullDatePicker({.label = dateLabel_, .selectedDate = value, .onChange = std::move(onChange)},
                                        nullptr, body());
    measuredAt_->setObjectName(QStringLiteral("bedsideMeasuredAt"));
    addChild(measuredAt_);
}

void BedsideDialog::showMeasuredAt(const DateTime& value) {
    // Does nothing without a date field, and leaves a picker alone that already shows the value.
    // The refresh handlers can therefore call this on every change.
    if (measuredAt_ && measuredAt_->selectedDate() != value) measuredAt_->setSelectedDate(value);
}

// Fills the action row in the order note, Cancel if wanted, Clear, Save. Without withCancel,
// cancel_ stays null. What Clear does is left to the subclass, since only it knows whether
// emptying the provider is enough or the form must be rebuilt.
void BedsideDialog::addButtons(bool withCancel, std::function<void()> onClear) {
    QList<QWidget*> actions;
    note_ = new QLabel(translate("Not_recorded"), this);
    note_->setObjectName(QStringLiteral("bedsideNotRecorded"));
    note_->setEnabled(false);
    actions << note_;
    if (withCancel) {
        // Leaves without a result value.
        cancel_ = new AppOutlinedButton(translate("Cancel"), [this] { leave(); }, this);
        cancel_->setObjectName(QStringLiteral("bedsideCancel"));
        actions << cancel_;
    }
    clear_ = new AppOutlinedButton(translate("Clear"), std::move(onClear), this);
    clear_->setObjectName(QStringLiteral("bedsideClear"));
    actions << clear_;
    // Nothing is recorded anywhere: Save stays disabled so entered values never look saved.
    save_ = new AppSolidButton(translate("Save"), {}, this);
    save_->setObjectName(QStringLiteral("bedsideSave"));
    save_->setButtonEnabled(false);
    save_->setToolTip(translate("Not_recorded"));
    actions << save_;
    setActions(actions);
}

VitalSignCreateDialog::VitalSignCreateDialog(QWidget* parent)
    : BedsideDialog(parent, "Vital_sign", QStringLiteral("Date time measured"), "vitalSignCreateDialog"),
      provider_(new NurseVitalSignCreateProvider(this)) {
    setBodyWidthFactor(HIS_LOCAL::kNarrowShare);
    QWidget* b = body();
    // The picker may report no date at all; the empty optional is passed on and the provider
    // decides what to keep.
    addDateField(provider_->measuredAt(), [this](std::optional<DateTime> v) { provider_->onChangedDateTime(v); });
    addChild(input(VitalSignInput::temperature, "Temperature", b));
    temperatureSites_ = new AppRadioGroup(
        true, HIS_LOCAL::choiceItems(NurseVitalSignCreateProvider::temperatureSites()),
        [this](const std::optional<QString>& v) { provider_->onChanged(v); }, std::nullopt, {.hideLabel = true}, nullptr, b);
    temperatureSites_->setObjectName(QStringLiteral("vitalTemperatureSites"));
    addChild(HIS_LOCAL::radioRow(temperatureSites_, b));
    addChild(input(VitalSignInput::pulse, "Pulse", b));
    addChild(input(VitalSignInput::respiration, "Respiratory", b));
    addChild(input(VitalSignInput::spo2, "SpO2", b));
    // Both pressures share one row. Their parent is this row widget, not the body, and the equal
    // stretch of 1 gives each half the width.
    auto* pressure = new QWidget(b);
    auto* side = new QHBoxLayout(pressure);
    side->setContentsMargins(0, 0, 0, 0);
    side->addWidget(input(VitalSignInput::systolic, "Systolic_blood_pressure", pressure), 1);
    side->addWidget(input(VitalSignInput::diastolic, "Diastolic_blood_pressure", pressure), 1);
    addChild(pressure);
    pressureSites_ = new AppRadioGroup(
        true, HIS_LOCAL::choiceItems(NurseVitalSignCreateProvider::bloodPressureSites()),
        [this](const std::optional<QString>& v) { provider_->onChanged2(v); }, std::nullopt, {.hideLabel = true}, nullptr, b);
    pressureSites_->setObjectName(QStringLiteral("vitalPressureSites"));
    addChild(HIS_LOCAL::radioRow(pressureSites_, b));
    // Emptying the provider is all that Clear does here; the controls follow through render().
    addButtons(false, [this] { provider_->clear(); });
    // Connected last, because render() uses both radio groups without a null check. No first
    // render() is needed: the inputs start with empty text and the groups without a choice.
    connect(provider_, &NurseVitalSignCreateProvider::changed, this, &VitalSignCreateDialog::render);
}

// Creates one text input and records both the field and its controller under the same key, so that
// render() and the lookups can find them. It has to run once per input: the lookups return the
// first match, so a second entry would never be found.
AppFormField* VitalSignCreateDialog::input(VitalSignInput which, const char* labelKey, QWidget* parent) {
    // Owned by the dialog and not by the field, so the pointers in controllers_ stay valid for as
    // long as the dialog's own refresh needs them.
    auto* controller = new TextController(QString(), this);
    auto* field = new AppFormField({.label = translate(labelKey),
                                    .controller = controller,
                                    .required = true,
                                    .maxLines = 1,
                                    .onChanged = [this, which](const QString& t) { provider_->setInput(which, t); }},
                                   nullptr, parent);
    // Uses the untranslated key, for example vitalInput:Pulse, so the name is the same in every
    // language.
    field->setObjectName(QStringLiteral("vitalInput:") + QString::fromLatin1(labelKey));
    fields_.emplace_back(which, field);
    controllers_.emplace_back(which, controller);
    return field;
}

// A plain search through the few recorded pairs; null for an input that was never built.
AppFormField* VitalSignCreateDialog::field(VitalSignInput which) const {
    for (const auto& [w, f] : fields_)
        if (w == which) return f;
    return nullptr;
}

TextController* VitalSignCreateDialog::controller(VitalSignInput which) const {
    for (const auto& [w, c] : controllers_)
        if (w == which) return c;
    return nullptr;
}

// Writes every value back, whichever one changed. This is also how Clear reaches the controls, as
// its callback touches only the provider.
void VitalSignCreateDialog::render() {
    for (const auto& [which, c] : controllers_) c->setText(provider_->input(which));
    temperatureSites_->setValue(provider_->temperatureSite());
    pressureSites_->setValue(provider_->bloodPressureSite());
    showMeasuredAt(provider_->measuredAt());
}

ComaScoreBox::ComaScoreBox(const QString& score, QWidget* parent) : QAbstractButton(parent) {
    // The score is kept only as the button's text, which render() compares with the chosen score.
    setText(score);
    setFixedSize(20, 30);
    setCursor(Qt::PointingHandCursor);
}

void ComaScoreBox::setHighlighted(bool on) {
    highlighted_ = on;
    update();
}

void ComaScoreBox::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.fillRect(rect(), highlighted_ ? t.primaryTone : t.paper);
    p.setPen(t.border);
    // drawRect() with a pen 1 wide covers one pixel more than the rectangle's width and height.
    // Reduced by 1, the border of the 20x30 box ends on its last column and row.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(highlighted_ ? t.onPrimary : t.ink);
    p.setFont(theme::fontFor(t, t.bodySmall));
    p.drawText(rect(), Qt::AlignCenter, text());
}

PupilScale::PupilScale(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pupilScale"));
    setFixedSize(sizeHint());
}

// Captions for positions 0 to 9: the two ends have words, the ones between are numbered, so 3
// gives "3mm".
QString PupilScale::caption(int i) {
    if (i == 0) return QStringLiteral("Pin");
    if (i == 9) return QStringLiteral("Full");
    return QString::number(i) + QStringLiteral("mm");
}

QSize PupilScale::sizeHint() const {
    // Ten boxes and nine gaps: 10 * 30 + 9 * 8 = 372 wide. The height is 30 + 20 + 6 = 56, of
    // which the last 6 stay blank below the captions. paintEvent() uses the same constants, so the
    // count of ten must change in both places.
    return {10 * HIS_LOCAL::kPupilBox + 9 * HIS_LOCAL::kStripGap, HIS_LOCAL::kPupilBox + HIS_LOCAL::kPupilCaption + 6};
}

void PupilScale::paintEvent(QPaintEvent*) {
    const auto& t = theme::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(theme::fontFor(t, t.labelSmall));
    for (int i = 0; i < 10; ++i) {
        // Steps of 30 + 8 = 38. The last box starts at 9 * 38 = 342 and ends at 372, the full
        // width from sizeHint().
        const int x = i * (HIS_LOCAL::kPupilBox + HIS_LOCAL::kStripGap);
        const QRectF box(x + 0.5, 0.5, HIS_LOCAL::kPupilBox - 1, HIS_LOCAL::kPupilBox - 1);
        p.setPen(t.border);
        p.setBrush(t.paper);
        p.drawRect(box);
        // The pupil's diameter grows by 3 pixels a step, from 0 to 27, and so stays inside the box
        // of 29.
        const qreal d = 3.0 * i;
        p.setPen(Qt::NoPen);
        p.setBrush(t.ink);
        // This overload takes radii, hence the halving. Position 0 has no diameter and leaves its
        // box empty.
        if (d > 0) p.drawEllipse(box.center(), d / 2, d / 2);
        p.setPen(t.text);
        p.drawText(QRectF(x, HIS_LOCAL::kPupilBox, HIS_LOCAL::kPupilBox, HIS_LOCAL::kPupilCaption), Qt::AlignCenter,
                   caption(i));
    }
}

NeurologicalStatusCreateDialog::NeurologicalStatusCreateDialog(QWidget* parent)
    : BedsideDialog(parent, "Neurological_status", translate("Date_time_measured"), "neurologicalStatusCreateDialog"),
      provider_(new NurseNeurologicalStatusCreateProvider(this)) {
    using P = NurseNeurologicalStatusCreateProvider;
    setBodyWidthFactor(HIS_LOCAL::kNarrowShare);
    QWidget* b = body();
    addDateField(provider_->measuredAt(), [this](std::optional<DateTime> v) { provider_->onChangedDateTime(v); });
    addChild(new QLabel(translate("Conscious_level"), b));
    addChild(checkGroup(P::consciousLevels(), true, conscious_, b));
    std::vector<DropdownItem> components;
    // Component names serve as caption and value alike and are not translated.
    for (const QString& c : P::components()) components.emplace_back(c, c);
    components_ = new AppRadioGroup(
        true, std::move(components),
        [this](const std::optional<QString>& v) { provider_->onChangeItems2(v.value_or(provider_->selectedComponent())); },
        provider_->selectedComponent(), {.hideLabel = true}, nullptr, b);
    components_->setObjectName(QStringLiteral("comaScaleComponents"));
    addChild(HIS_LOCAL::radioRow(components_, b));
    auto* strip = new QWidget(b);
    strip->setObjectName(QStringLiteral("comaScaleStrip"));
    auto* line = new QHBoxLayout(strip);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(HIS_LOCAL::kStripGap);
    for (const QString& score : P::scoreChoices()) {
        auto* box = new ComaScoreBox(score, strip);
        box->setObjectName(QStringLiteral("comaScore:") + score);
        // The score is captured by copy, because the loop's reference is gone by the time of a
        // click. The same boxes serve every component; the provider keeps track of the one
        // selected.
        connect(box, &QAbstractButton::clicked, this, [this, score] { provider_->onChangeItems(score); });
        line->addWidget(box);
        boxes_.push_back(box);
    }
    line->addSpacing(16);
    total_ = new QLabel(strip);
    total_->setObjectName(QStringLiteral("comaScaleTotal"));
    line->addWidget(total_);
    line->addStretch(1);
    addChild(strip);
    // A drawing for comparison: none of its signals is connected, and the provider gets nothing
    // from it.
    pupils_ = new PupilScale(b);
    addChild(pupils_);
    addChild(new QLabel(translate("Other"), b));
    addChild(checkGroup(P::otherSigns(), false, others_, b));
    addButtons(true, [this] { provider_->clear(); });
    connect(provider_, &P::changed, this, &NeurologicalStatusCreateDialog::render);
    // Needed once at the start: the tiles are created unticked, no box is highlighted and the
    // total label has no text until the provider's state is drawn.
    render();
}

// Builds one wrapping group of tick tiles and appends them to the given list in the order of
// items. render() finds the key of a tile by its index, so items must be the very list that
// render() reads for that group.
QWidget* NeurologicalStatusCreateDialog::checkGroup(const QStringList& items, bool conscious,
                                                    std::vector<AppCheckTile*>& tiles, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* flow = new FlowLayout(group, 0, 4);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& item : items) {
        // The new state is the opposite of what the provider holds, not of what the tile shows;
        // the tile is set later by render(). The item is copied into the lambda and outlives the
        // loop.
        auto toggle = [this, item, conscious] {
            if (conscious) provider_->onChangeConsciousLevel(item, !provider_->consciousLevel(item));
            else provider_->onChangeOther(item, !provider_->other(item));
        };
        auto* tile = new AppCheckTile(translate(item), false, std::move(toggle), group);
        tile->setObjectName(QStringLiteral("neuroCheck:") + item);
        tile->setFixedWidth(HIS_LOCAL::kCheckTileWidth);
        flow->addWidget(tile);
        tiles.push_back(tile);
    }
    return group;
}

void NeurologicalStatusCreateDialog::render() {
    using P = NurseNeurologicalStatusCreateProvider;
    // Tile i belongs to entry i of the static list, the order in which checkGroup() created them.
    for (std::size_t i = 0; i < conscious_.size(); ++i)
        conscious_[i]->box()->setValue(provider_->consciousLevel(P::consciousLevels()[int(i)]));
    for (std::size_t i = 0; i < others_.size(); ++i)
        others_[i]->box()->setValue(provider_->other(P::otherSigns()[int(i)]));
    components_->setValue(provider_->selectedComponent());
    const QString chosen = provider_->selectedScore();
    // Without a chosen score no box is highlighted. Moving to another component moves the
    // highlight to the score held for that one.
    for (ComaScoreBox* box : boxes_) box->setHighlighted(!chosen.isEmpty() && box->text() == chosen);
    const std::optional<int> total = provider_->comaScaleTotal();
    // Without a total the line reads "GCS: -"; a total of 15 reads "GCS: 15".
    total_->setText(QStringLiteral("GCS: ") + (total ? QString::number(*total) : QStringLiteral("-")));
    showMeasuredAt(provider_->measuredAt());
}

BedsideFormDialog::BedsideFormDialog(QWidget* parent, BedsideFormProvider* provider, const char* titleKey,
                                     const char* name, int columnCount, bool required)
    : BedsideDialog(parent, titleKey, translate("Date_time_measured"), name), provider_(provider),
      columnCount_(columnCount), required_(required) {
    // The provider is handed over as a bare pointer without a parent; from here on the dialog owns
    // it and deletes it with itself.
    provider_->setParent(this);
    addDateField(provider_->measuredAt(), [this](std::optional<DateTime> v) { provider_->onChangedDateTime(v); });
    // A fixed place for the generated form. Because the slot stays in the body, a rebuilt form
    // returns to the same position, above whatever a subclass has added after it.
    formSlot_ = new QWidget(body());
    formSlot_->setObjectName(QStringLiteral("bedsideFormSlot"));
    auto* column = new QVBoxLayout(formSlot_);
    column->setContentsMargins(0, 0, 0, 0);
    addChild(formSlot_);
    buildForm();
    // Only the date is refreshed from the provider. Form values flow one way, from the form to the
    // provider, which is why clearing needs a new form.
    connect(provider_, &BedsideFormProvider::changed, this, [this] { showMeasuredAt(provider_->measuredAt()); });
}

void BedsideFormDialog::buildForm() {
    FormDescriptions fields;
    // The descriptions are read from the provider on each build, so the form reflects its fields
    // as they are at that moment.
    for (const Json& field : provider_->fields()) fields.push_back(HIS_LOCAL::bedsideDescription(field));
    AppFormGenerator::Options options;
    options.columnCount = columnCount_;
    options.required = required_;
    // The whole set of values arrives with every report, not just the field that changed.
    options.onChanged = [this](const FormValueMap& values) { provider_->onChangeReserveValues(values); };
    form_ = new AppFormGenerator(std::move(fields), std::move(options), formSlot_);
    form_->setObjectName(QStringLiteral("bedsideForm"));
    formSlot_->layout()->addWidget(form_);
}

void BedsideFormDialog::clearForm() {
    // The old form's late reports must not refill the emptied holder.
    if (form_) {
        // Deletion waits for the event loop, so the old form is hidden and detached first. The
        // slot's layout lets go of it at once and the new form does not have to share the space
        // with it.
        form_->hide();
        form_->setParent(nullptr);
        form_->deleteLater();
        form_ = nullptr;
    }
    // The provider is emptied before the rebuild because buildForm() reads its fields.
    provider_->clear();
    buildForm();
}

RespiratorySystemCreateDialog::RespiratorySystemCreateDialog(QWidget* parent)
    : BedsideFormDialog(parent, new NurseRespiratorySystemCreateProvider(), "Respiratory_system",
                        "respiratorySystemCreateDialog", 3, true) {
    // The cast holds because the initialiser above passes exactly this provider type to the base
    // class; the two have to change together.
    respiratory_ = static_cast<NurseRespiratorySystemCreateProvider*>(&provider());
    // This tile lies outside the generated form, so it reports to the provider itself, asking for
    // the opposite of the state held there.
    deepBreathing_ = new AppCheckTile(translate("Support_depp_breathing_exercises_training"), false, [this] {
        respiratory_->onChangedSupportDeepBreathing(!respiratory_->supportDeepBreathing());
    }, body());
    deepBreathing_->setObjectName(QStringLiteral("respiratoryDeepBreathing"));
    addChild(deepBreathing_);
    // Passing clearForm() and not just the provider's clear() matters here: the generated fields
    // would otherwise keep showing their old values.
    addButtons(true, [this] { clearForm(); });
    // Adds to the connection made by the base class, which covers only the date. It also unticks
    // the tile on Clear, since rebuilding the form does not touch it.
    connect(respiratory_, &BedsideFormProvider::changed, this,
            [this] { deepBreathing_->box()->setValue(respiratory_->supportDeepBreathing()); });
}

// Adds nothing of its own to the generated form, which here has one column and no required fields.
GlucosuriaCreateDialog::GlucosuriaCreateDialog(QWidget* parent)
    : BedsideFormDialog(parent, new NurseGlucosuriaCreateProvider(), "Glucosuria", "glucosuriaCreateDialog", 1, false) {
    setBodyWidthFactor(HIS_LOCAL::kNarrowShare);
    addButtons(true, [this] { clearForm(); });
}

QCoro::Task<void> showVitalSignCreateDialog(QWidget* parent) { return HIS_LOCAL::showBedside<VitalSignCreateDialog>(parent); }
QCoro::Task<void> showNeurologicalStatusCreateDialog(QWidget* parent) {
    return HIS_LOCAL::showBedside<NeurologicalStatusCreateDialog>(parent);
}
QCoro::Task<void> showRespiratorySystemCreateDialog(QWidget* parent) {
    return HIS_LOCAL::showBedside<RespiratorySystemCreateDialog>(parent);
}
QCoro::Task<void> showGlucosuriaCreateDialog(QWidget* parent) { return HIS_LOCAL::showBedside<GlucosuriaCreateDialog>(parent); }

} // namespace his

#include "moc_bedside_dialogs.cpp"
