/*
 * Builds the dialog that enrols patients in physiotherapy, with one tile per patient. A tile's
 * provider holds its state: edits and button taps go into the provider, and its changed signal
 * runs render(), which brings the plan form and the service rows into line. Enrolling flushes the
 * forms, validates, and reaches the dialog through the callback the tile was made with. The dialog
 * then removes the tile, navigates to the planner with the plan and tells its own caller. Its
 * tiles_ and dividers_ are matched by index, so an entry must leave both together.
 */
#include "ui/day_service/physio_therapy_enroll_dialog.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "core/app/dialog_key.h"
#include "core/app/dialogs/patient_dialogs.h"
#include "core/base/clock.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/keyed_lines.h"
#include "ui/common/popup_factory.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/day_service/day_service_screen.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr double kDialogShare = 0.85;
constexpr const char* kPlannerPath = "/physio-therapy-appointment";
constexpr const char* kConsentPath = "/consentForm";

// Callers cast the box's layout() to QHBoxLayout when they need a stretch, which plain QLayout
// does not offer. The casts hold only as long as the layout made here is a QHBoxLayout.
QWidget* physioRow(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(theme::current().space.md);
    return box;
}

// Keeps the order of wardTypes(), which matters because the plan form asks for the choice to be
// reported by position.
QStringList wardOptions() {
    QStringList out;
    for (const std::string& code : physio_form::wardTypes()) out << QString::fromStdString(code);
    return out;
}

} // namespace HIS_LOCAL
} // namespace

// The order of the fields is part of the contract: render() finds the length at index kLength - 1,
// so that field's place in the list, counted from 1, must equal its id. A field inserted before it
// would make render() write the length into the wrong one.
FormDescriptions physioPlanFields(const QString& length) {
    // Read once for both dates, so that they start out equal even when the dialog opens around
    // midnight.
    const QString now = QString::fromStdString(Clock::now().toPlainString());
    return {
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Ward_type")},
                               {"id", physio_form::kWardType},
                               {"options", HIS_LOCAL::wardOptions()},
                               {"selected", QStringLiteral("0")},
                               {"reportPosition", true}}),
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Doctor")},
                               {"id", physio_form::kDoctor},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchPractitioner(std::move(text));
                                })}}),
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Diagnosis")},
                               {"id", physio_form::kDiagnosis},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchICD10(std::move(text));
                                })}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("Start_date")},
                               {"id", physio_form::kStartDate},
                               {"value", now}}),
        FormDescription::make({{"type", QStringLiteral("date")},
                               {"label", translate("End_date")},
                               {"id", physio_form::kEndDate},
                               {"value", now}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", translate("Length_of_duration")},
                               {"id", physio_form::kLength},
                               {"value", length},
                               {"isEnabled", false}}),
    };
}

// makeLine() passes no arguments, so a new row starts from the default service and day declared
// with this function.
FormDescriptions physioServiceFields(const QString& service, const QString& day) {
    return {
        FormDescription::make({{"type", QStringLiteral("autoCompleteSync")},
                               {"label", translate("Service")},
                               {"id", physio_form::kService},
                               {"value", service},
                               {"fetchSuggestions", AutocompleteSearch([](QString text) {
                                    return AutoCompleteFunctions::searchPhysioTherapyServices(std::move(text));
                                })}}),
        FormDescription::make({{"type", QStringLiteral("dropdown")},
                               {"label", translate("Body_part")},
                               {"id", physio_form::kBodyPart},
                               {"options", physio_form::bodyParts()},
                               {"selected", QStringLiteral("0")}}),
        FormDescription::make({{"type", QStringLiteral("text")},
                               {"label", QStringLiteral("Day")},
                               {"id", physio_form::kDay},
                               {"format", QStringLiteral("numbers")},
                               {"value", day}}),
    };
}

// --- one patient's tile

PhysioTherapyEnrollPatientListTile::PhysioTherapyEnrollPatientListTile(
    Patient patient, PhysioTherapyEnrollPatientListTileProvider::OnEnroll onEnroll, QWidget* parent)
    : QWidget(parent), provider_(std::move(patient), std::move(onEnroll)) {
    // The constructor makes the parts that stay for the tile's whole life. The plan form and the
    // service rows change, so only their empty layouts are made here, and render() fills them.
    setObjectName(QStringLiteral("physioEnrollTile"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, t.space.md, 0, t.space.md);
    column->setSpacing(t.space.md);

    auto* top = HIS_LOCAL::physioRow(this);
    auto* card = new SimpleProfileCard(provider_.patient(), {}, top);
    card->setObjectName(QStringLiteral("physioEnrollProfile"));
    static_cast<QHBoxLayout*>(top->layout())->addWidget(card, 1);
    auto* summary = new AppOutlinedButton(translate("View_summary"), [this] {
        // The summary dialog is opened by key, so the patient travels as JSON in the arguments and
        // not as an object.
        Json arguments = Json::object();
        arguments["patient"] = provider_.patient().toJson();
        (void)openDialogFrom(this, patient_dialogs::kSummary, std::move(arguments));
    }, top);
    summary->setObjectName(QStringLiteral("physioEnrollViewSummary"));
    top->layout()->addWidget(summary);
    column->addWidget(top);
    column->addWidget(new AppDivider(1, this));

    // A layout of its own holds the form's place between the divider and the services heading, so
    // a rebuilt form lands in the same spot.
    formSlot_ = new QVBoxLayout;
    formSlot_->setContentsMargins(0, 0, 0, 0);
    column->addLayout(formSlot_);

    auto* heading = new QLabel(translate("Services"), this);
    heading->setObjectName(QStringLiteral("physioEnrollServicesHeading"));
    heading->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(heading);
    auto* lines = new QWidget(this);
    linesLayout_ = new QVBoxLayout(lines);
    linesLayout_->setContentsMargins(0, 0, 0, 0);
    linesLayout_->setSpacing(t.space.sm);
    column->addWidget(lines);

    auto* addLine = HIS_LOCAL::physioRow(this);
    // Changes the provider only; the widgets of a new row are made in render(), never here.
    auto* add = new AppIconButton(Glyph::plus, [this] { provider_.onAddMoreService(); }, addLine);
    add->setObjectName(QStringLiteral("physioEnrollAddService"));
    addLine->layout()->addWidget(add);
    addLine->layout()->addWidget(new QLabel(translate("Add_more"), addLine));
    static_cast<QHBoxLayout*>(addLine->layout())->addStretch(1);
    column->addWidget(addLine);

    auto* buttons = HIS_LOCAL::physioRow(this);
    auto* consent = new AppSolidButton(translate("Consent_form"), []() -> QCoro::Task<void> {
        DayServiceScreen::navigateTo(QString::fromLatin1(HIS_LOCAL::kConsentPath));
        co_return;
    }, buttons);
    consent->setObjectName(QStringLiteral("physioEnrollConsentForm"));
    buttons->layout()->addWidget(consent);
    // Nothing stands behind these two yet.
    for (const auto& [name, key] : {std::pair{"physioEnrollQuestionary", "Questionary"},
                                    std::pair{"physioEnrollFileUpload", "File_upload"}}) {
        auto* button = new AppSolidButton(translate(key), {}, buttons);
        button->setObjectName(QString::fromLatin1(name));
        button->setButtonEnabled(false);
        buttons->layout()->addWidget(button);
    }
    static_cast<QHBoxLayout*>(buttons->layout())->addStretch(1);
    // Like adding a row, this touches only the provider. The form on screen is replaced when
    // render() finds a new form key.
    clear_ = new AppOutlinedButton(translate("Clear"), [this] { provider_.clear(); }, buttons);
    clear_->setObjectName(QStringLiteral("physioEnrollClear"));
    buttons->layout()->addWidget(clear_);
    // Returns the task to the button, so the button is still busy with it while the dialog removes
    // this tile.
    enroll_ = new AppSolidButton(translate("Enroll"), [this] { return enroll(); }, buttons);
    enroll_->setObjectName(QStringLiteral("physioEnrollButton"));
    buttons->layout()->addWidget(enroll_);
    column->addWidget(buttons);

    // Connected last, because render() needs formSlot_ and linesLayout_ to exist.
    connect(&provider_, &PhysioTherapyEnrollPatientListTileProvider::changed, this,
            &PhysioTherapyEnrollPatientListTile::render);
    // The signal reports only later changes, so the first form and the first rows come from this
    // direct call.
    render();
}

// Replaces the plan form with a fresh one. Only the length is carried over from the provider; the
// other fields start again from the defaults in physioPlanFields().
void PhysioTherapyEnrollPatientListTile::buildForm() {
    if (form_) {
        // Deletion waits for the event loop, so the old form is taken out and hidden at once;
        // otherwise both forms would show for a moment.
        formSlot_->removeWidget(form_);
        form_->hide();
        form_->deleteLater();  // it may be the sender of what led here
    }
    fields_ = physioPlanFields(provider_.values().count(physio_form::kLength)
                                   ? provider_.values().at(physio_form::kLength)
                                   : QString());
    AppFormGenerator::Options o;
    o.columnCount = 2;
    o.required = false;
    o.onChanged = [this](const FormValueMap& values) { provider_.onChangeValues(values); };
    // The form and fields_ point to the same descriptions, which is what lets render() change the
    // length in place and just ask the form to rebuild.
    form_ = new AppFormGenerator(fields_, std::move(o), this);
    form_->setObjectName(QStringLiteral("physioEnrollForm"));
    formSlot_->addWidget(form_);
    // Remembers which key this form was built for, so later calls of render() keep it until the
    // provider's key changes.
    builtKey_ = provider_.formKey();
}

// Makes the widgets for one service row. The key stays with the row for life while its position
// does not, so both callbacks look the position up when they run. With keys 4, 5 and 6, removing 4
// moves the row of key 6 from position 2 to 1, and a position stored here would then hit the wrong
// service.
PhysioTherapyEnrollPatientListTile::Line PhysioTherapyEnrollPatientListTile::makeLine(int key) {
    Line line;
    line.widget = HIS_LOCAL::physioRow(this);
    line.widget->setObjectName(QStringLiteral("physioEnrollServiceRow"));
    AppFormGenerator::Options o;
    o.columnCount = 3;
    o.required = false;
    o.onChanged = [this, key](const FormValueMap& values) {
        // An empty report carries no values, so it is not passed on to the stored service.
        if (values.empty()) return;
        provider_.onUpdateService(provider_.indexOf(key), values);
    };
    line.form = new AppFormGenerator(physioServiceFields(), std::move(o), line.widget);
    static_cast<QHBoxLayout*>(line.widget->layout())->addWidget(line.form, 1);
    AppIconButton::Options red;
    red.colorRole = &theme::Tokens::danger;
    auto* remove = new AppIconButton(Glyph::bin, [this, key] { provider_.removeService(provider_.indexOf(key)); }, red,
                                     line.widget);
    remove->setObjectName(QStringLiteral("physioEnrollRemoveService"));
    line.widget->layout()->addWidget(remove);
    return line;
}

// Brings the widgets into line with the provider, and runs at each changed signal. A missing form
// or a new form key leads to a whole new form; otherwise only the length field is updated, so what
// the user has entered elsewhere stays.
void PhysioTherapyEnrollPatientListTile::render() {
    if (!form_ || builtKey_ != provider_.formKey()) {
        buildForm();
    } else if (fields_.size() > std::size_t(physio_form::kLength - 1)) {
        // The length follows the two dates.
        const auto at = provider_.values().find(physio_form::kLength);
        // No stored length counts as an empty one, so the field is blanked when the value goes
        // away.
        const QString length = at == provider_.values().end() ? QString() : at->second;
        FormDescription& field = *fields_[std::size_t(physio_form::kLength - 1)];
        // Rebuilds only for a length that really differs. Without this test each signal would
        // rebuild the form, even while the user is working in it.
        if (field.get<QString>(QStringLiteral("value")) != length) {
            field.set(QStringLiteral("value"), length);
            form_->rebuild();
        }
    }
    // Rows are matched by key and not by position, with makeLine() supplying the widgets for a
    // key.
    syncKeyedLines(lines_, provider_.serviceRows(), linesLayout_, [this](int key) { return makeLine(key); });
}

// Takes a position as shown on screen. lines_ is stored by key, so the position is resolved
// through the provider's current rows; a position without a line gives null.
AppFormGenerator* PhysioTherapyEnrollPatientListTile::rowForm(int row) const {
    const auto* line = keyedLineAt(lines_, provider_.serviceRows(), row);
    return line ? line->form : nullptr;
}

// Validation reads the provider and not the widgets, so the plan form and each row must hand over
// their pending input first.
QCoro::Task<void> PhysioTherapyEnrollPatientListTile::enroll() {
    // A typed day count or pick counts now, not after the form's pause.
    if (form_) form_->flush();
    // Walks lines_ itself, so nothing that a flush sets off may add or remove rows meanwhile.
    for (const auto& [key, line] : lines_)
        if (line.form) line.form->flush();
    // On failure the user gets a warning and the tile stays as it is, ready to be corrected and
    // tried again.
    if (!provider_.validate()) {
        co_await PopupFactory::formFillWarning(this);
        co_return;
    }
    // The dialog may take this tile away from inside the callback: nothing of it is read after.
    (void)provider_.enroll();
}

// --- the dialog

PhysioTherapyEnrollPatientDialog::PhysioTherapyEnrollPatientDialog(QWidget* parent, std::function<void()> onEnrolled,
                                                                   std::vector<Patient> patients)
    : DivavEduvAlertDialog(parent, translate("Enroll_patient")), provider_(patients),
      onEnrolled_(std::move(onEnrolled)) {
    // The patients are copied into the provider, not moved, because the loop below still reads
    // them to make the tiles.
    setObjectName(QStringLiteral("physioEnrollPatientDialog"));
    setBodyWidthFactor(HIS_LOCAL::kDialogShare);
    QWidget* page = body();
    for (const Patient& patient : patients) {
        // dividers_[i] is the line above tile i. The first tile has none and stores null, which
        // keeps both vectors the same length.
        auto* divider = tiles_.empty() ? nullptr : new AppDivider(1, page);
        if (divider) addChild(divider);
        // The tile names itself to the callback once it is made.
        auto made = std::make_shared<QPointer<PhysioTherapyEnrollPatientListTile>>();
        // The callback holds the dialog and the tile weakly: if either is gone when it runs, it
        // does nothing.
        const QPointer<PhysioTherapyEnrollPatientDialog> self(this);
        auto* tile = new PhysioTherapyEnrollPatientListTile(
            patient,
            [self, made](const PhysioTherapyModelDemoModel& plan) {
                if (self && *made) self->enrolled(made->data(), plan);
            },
            page);
        *made = tile;
        // Replaces the plain name the tile gave itself, so that tiles can be told apart by patient
        // id. A patient without an id leaves the bare prefix.
        tile->setObjectName(QStringLiteral("physioEnrollTile:") + QString::fromStdString(patient.id.value_or("")));
        tiles_.push_back(tile);
        dividers_.push_back(divider);
        addChild(tile);
    }
}

// Takes an enrolled patient's tile out of the dialog. A tile no longer in the list is ignored, so
// a second call for the same one has no effect, and a refusal by the provider leaves everything in
// place.
void PhysioTherapyEnrollPatientDialog::enrolled(PhysioTherapyEnrollPatientListTile* tile,
                                                const PhysioTherapyModelDemoModel& plan) {
    const auto at = std::find(tiles_.begin(), tiles_.end(), tile);
    if (at == tiles_.end()) return;
    // Worked out before the erase, because the provider and dividers_ need the tile's old
    // position.
    const int index = int(at - tiles_.begin());
    if (!provider_.enroll(index)) return;
    tiles_.erase(at);
    // The divider before the tile goes with it; for the first tile, the one after it.
    const auto dropLine = [](QWidget* line) {
        // The first tile's entry is null, so there may be nothing to drop.
        if (!line) return;
        line->hide();
        line->deleteLater();
    };
    // With three tiles the lines are null, d1, d2. Enrolling the second drops d1 and leaves null,
    // d2. Enrolling the first drops nothing here and leaves d1, d2; d1 would then hang above the
    // new first tile, so it is dropped below.
    dropLine(dividers_[std::size_t(index)]);
    dividers_.erase(dividers_.begin() + index);
    if (index == 0 && !dividers_.empty()) {
        dropLine(dividers_.front());
        // Restores the rule that the first entry is null, so the dropped line is not touched again
        // when the next tile goes.
        dividers_.front() = nullptr;
    }
    tile->hide();
    tile->deleteLater();  // its button is still running the enrolment
    // The plan may belong to the tile's provider. Reading it here still works because
    // deleteLater() only takes effect once control is back in the event loop.
    DayServiceScreen::navigateTo(QString::fromLatin1(HIS_LOCAL::kPlannerPath), physioPlanArgument(plan));
    // Runs once per enrolled patient, not once per dialog, and comes last, when the tile lists
    // already match again. The callback may be empty.
    if (onEnrolled_) onEnrolled_();
}

// Not a coroutine itself: the dialog is built at once, and the caller receives the task of
// showModalBool() with its optional answer. The patients and the callback change places on the way
// to the constructor.
QCoro::Task<std::optional<bool>> PhysioTherapyEnrollPatientDialog::open(QWidget* parent, std::vector<Patient> patients,
                                                                        std::function<void()> onEnrolled) {
    auto* dialog = new PhysioTherapyEnrollPatientDialog(parent, std::move(onEnrolled), std::move(patients));
    dialog->setBarrierDismissible(true);
    return showModalBool(dialog);
}

} // namespace his

#include "moc_physio_therapy_enroll_dialog.cpp"
