/*
 * Builds the form that plans one surgery, editable or read-only by mode, and the dialog around it.
 * The provider holds the values: the surgery form reports them by field id, the note box sends its
 * text, and the team rows send a role and an index. Its changed signal leads back to
 * onProviderChanged(), which renews the dropdown options when a list's size differs and redraws
 * the team when its members do. save() gathers the typed texts, validates, and awaits the
 * provider; the saved surgery then goes to the dialog, which leaves before handing it to its own
 * caller.
 */
#include "ui/theatre/ot_surgery_add_details.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "core/base/json_parse.h"
#include "core/directory/practitioner.h"
#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/text_controller.h"
#include "ui/theatre/layout_rows.h"
#include "ui/theme/theme.h"

namespace his {
namespace {
namespace HIS_LOCAL {

QString q(const std::optional<std::string>& text) { return QString::fromStdString(text.value_or("")); }

FormDescriptionPtr shownText(const QString& label, const QString& value) {
    return FormDescription::make({{"type", QStringLiteral("text")}, {"label", label}, {"value", value}, {"isEnabled", false}});
}

// Unlike editableOrText(), this keeps the autocomplete type in view mode and only disables it. It
// is marked required in both modes.
FormDescriptionPtr searchField(int id, const QString& label, const QString& value, bool editable, AutocompleteSearch search) {
    return FormDescription::make({{"id", id}, {"type", QStringLiteral("autoCompleteSync")}, {"label", label},
                                  {"value", value}, {"isEnabled", editable}, {"required", true},
                                  {"fetchSuggestions", std::move(search)}});
}

// A field that view mode shows as plain text.
FormDescriptionPtr editableOrText(bool editable, std::optional<int> id, const QString& type, const QString& label,
                                  const QString& value, bool required) {
    auto field = FormDescription::make({{"type", editable ? type : QStringLiteral("text")}, {"label", label},
                                        {"value", value}, {"isEnabled", editable}});
    // The id is what ties a field to a provider value; save() passes over the fields that have
    // none.
    if (id) field->set(QStringLiteral("id"), *id);
    if (required) field->set(QStringLiteral("required"), true);
    return field;
}

QStringList listOf(const std::vector<QString>& texts) { return QStringList(texts.begin(), texts.end()); }

// "surgeryNurses" -> "Surgerynurses": the role's label key.
QString roleLabel(const char* role) {
    const QString key = QString::fromLatin1(role);
    return translate(key.left(1).toUpper() + key.mid(1).toLower());
}

} // namespace HIS_LOCAL
} // namespace

FormDescriptions OtSurgeryAddDetails::patientFields(const Surgery& surgery) {
    using HIS_LOCAL::shownText;
    // Stays null when the surgery has no patient; the labels are then still listed, each with an
    // empty value.
    const Patient* p = surgery.patient ? &*surgery.patient : nullptr;
    // Needs both the duration and its years; an infant with 0 years shows "0", while an unknown
    // age shows nothing.
    const QString age = p && p->ageDuration && p->ageDuration->years ? QString::number(*p->ageDuration->years) : QString();
    return {
        shownText(translate("Patient_name"), p ? QString::fromStdString(p->fullName()) : QString()),
        shownText(translate("EMR"), QString()),
        shownText(translate("National_id"), p ? HIS_LOCAL::q(p->nationalityId) : QString()),
        shownText(translate("DOB"), p && p->birthdate ? QString::fromStdString(p->birthdate->toDateString()) : QString()),
        shownText(translate("Gender"), p ? HIS_LOCAL::q(p->gender) : QString()),
        shownText(translate("Age"), age),
        FormDescription::make({{"type", QStringLiteral("space")}}),
    };
}

FormDescriptions OtSurgeryAddDetails::surgeryFields(const OtAddToPlanProvider& provider) {
    using namespace HIS_LOCAL;
    // Dereferenced without a test, so the provider must hold a surgery before the form is built.
    const Surgery& s = *provider.surgery();
    const bool editable = provider.isEditable();
    const std::map<int, std::string>& plan = provider.planValues();
    const std::optional<DateTime> start = s.plannedStartDateTime;
    // Without a planned start, the date and time fields both begin at the current moment, read
    // once so that the two agree.
    const DateTime shownStart = start.value_or(Clock::now());

    const std::vector<QString> priorityLabels = provider.priorityLabels();
    // View mode carries the translated priority as its text; edit mode leaves the value empty and
    // shows the choice through "options" and "selected".
    auto priority = editableOrText(editable, OtAddToPlanProvider::priority, QStringLiteral("dropdown"), translate("Priority"),
                                   editable ? QString() : translate(s.priority.value_or("")), true);
    if (editable) {
        priority->set(QStringLiteral("options"), listOf(priorityLabels));
        // The selection is passed as an index in text form. No selection and a negative one both
        // become "0", the first option.
        priority->set(QStringLiteral("selected"), QString::number(std::max(0, provider.prioritySelection().value_or(0))));
    }
    auto bodySite = editableOrText(editable, std::nullopt, QStringLiteral("dropdown"), translate("Body_site"),
                                   editable ? QString() : (provider.bodySites().empty() ? QString() : provider.bodySites()[0]),
                                   false);
    if (editable) {
        bodySite->set(QStringLiteral("options"), listOf(provider.bodySites()));
        bodySite->set(QStringLiteral("selected"), QStringLiteral("0"));
    }
    // at() throws when the plan values lack a duration, so the provider must have that entry from
    // the start. The number format and the minutes suffix stay on in view mode as well.
    auto duration = FormDescription::make({{"id", int(OtAddToPlanProvider::duration)}, {"type", QStringLiteral("text")},
                                           {"label", translate("Duration")}, {"value", QString::fromStdString(plan.at(OtAddToPlanProvider::duration))},
                                           {"format", QStringLiteral("numbers")}, {"suffixText", translate("minutes")},
                                           {"isEnabled", editable}, {"required", true}});
    auto icd9 = editableOrText(editable, OtAddToPlanProvider::icd9, QStringLiteral("autoCompleteSync"),
                               QStringLiteral("ICD 9"), q(s.diagnosisIcd9Id), true);
    // Suggestions are attached only while the field is an autocomplete; in view mode it is plain
    // text and has no use for them.
    if (editable)
        icd9->set(QStringLiteral("fetchSuggestions"),
                  AutocompleteSearch([](QString text) { return AutoCompleteFunctions::searchICD9(std::move(text)); }));
    // Nine fields fill three rows of three. Their labels must differ from one another, as
    // onProviderChanged() pairs old and new fields by label. In view mode the start time is five
    // characters cut from position 11 of the date-time text, behind the date and a separator, as
    // in "09:30".
    return {
        priority,
        icd9,
        searchField(OtAddToPlanProvider::service, translate("Service"),
                    s.procedure ? q(s.procedure->name) : QString(), editable,
                    [](QString text) { return AutoCompleteFunctions::searchService(std::move(text), std::string("OT")); }),
        searchField(OtAddToPlanProvider::icd10, translate("ICD_10"), q(s.diagnosisIcd10Id), editable,
                    [](QString text) { return AutoCompleteFunctions::searchICD10(std::move(text)); }),
        searchField(OtAddToPlanProvider::theatre, translate("OT_room"),
                    s.operationTheatre ? q(s.operationTheatre->name) : QString(), editable,
                    [](QString text) { return AutoCompleteFunctions::searchOperationTheatre(std::move(text)); }),
        bodySite,
        editableOrText(editable, OtAddToPlanProvider::date, QStringLiteral("date"), translate("Date"),
                       QString::fromStdString(shownStart.toDateString()), true),
        editableOrText(editable, OtAddToPlanProvider::time, QStringLiteral("time"), translate("Start_time"),
                       QString::fromStdString(editable ? shownStart.toPlainString() : shownStart.toPlainString().substr(11, 5)),
                       true),
        duration,
    };
}

// The provider is a child of this widget and so is deleted with it. It is created in the
// initialiser list because both forms read from it in the body below.
OtSurgeryAddDetails::OtSurgeryAddDetails(std::shared_ptr<Surgery> surgery, OnSaved onSaved, DialogType mode,
                                         std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), provider_(new OtAddToPlanProvider(std::move(surgery), mode, this)), onSaved_(std::move(onSaved)) {
    setObjectName(QStringLiteral("otSurgeryAddDetails"));
    const auto& t = theme::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);

    auto heading = [&](const char* key) {
        auto* label = new QLabel(translate(key), this);
        label->setFont(theme::fontFor(t, t.titleSmall));
        column->addWidget(label);
    };
    heading("Patient_details");
    patientForm_ = new AppFormGenerator(patientFields(*provider_->surgery()), {.columnCount = 3}, this);
    column->addWidget(patientForm_);
    heading("Surgery_details");
    // Registering scope_ as the form's key is what lets save() collect and validate this form
    // later. The patient form has no key and reports nothing.
    surgeryForm_ = new AppFormGenerator(
        surgeryFields(*provider_), {.columnCount = 3, .required = false,
                 .onChanged = [this](const FormValueMap& values) { provider_->onChangeSurgeonValues(values); },
                 .formKey = &scope_},
        this);
    surgeryForm_->setObjectName(QStringLiteral("otSurgeryDetailsForm"));
    column->addWidget(surgeryForm_);

    teamHost_ = new QWidget(this);
    team_ = new QHBoxLayout(teamHost_);
    team_->setContentsMargins(0, 0, 0, 0);
    team_->setSpacing(t.space.sm);
    column->addWidget(teamHost_);

    note_ = new QPlainTextEdit(this);
    note_->setObjectName(QStringLiteral("otOrderNote"));
    note_->setPlaceholderText(translate("Order_note"));
    // Room for three lines plus 16 pixels for the frame and margins: a line spacing of 17 gives 3
    // * 17 + 16 = 67.
    note_->setFixedHeight(note_->fontMetrics().lineSpacing() * 3 + 16);
    connect(note_, &QPlainTextEdit::textChanged, this, [this] { provider_->setOrderNote(note_->toPlainText()); });
    column->addWidget(note_);

    // cancel_ and save_ are assigned only here, so view mode has neither button.
    if (provider_->isEditable()) {
        auto* buttons = new QHBoxLayout();
        buttons->addStretch();
        cancel_ = new AppOutlinedButton(translate("Cancel"), [onCancel = std::move(onCancel)] { if (onCancel) onCancel(); }, this);
        save_ = new AppSolidButton(translate("Save"), [this] { return save(); }, this);
        save_->setObjectName(QStringLiteral("otPlanSave"));
        buttons->addWidget(cancel_);
        buttons->addWidget(save_);
        column->addLayout(buttons);
    }
    // The first draw also fills builtTeam_, the snapshot that onProviderChanged() compares
    // against.
    buildTeam();
    connect(provider_, &OtAddToPlanProvider::changed, this, &OtSurgeryAddDetails::onProviderChanged);
}

void OtSurgeryAddDetails::onProviderChanged() {
    const std::size_t priorities = provider_->priorities().size(), sites = provider_->bodySites().size();
    // Only the sizes are compared. Going from 0 to 4 priorities renews the form once; later
    // signals with the same counts, such as those from ordinary edits, leave its widgets alone.
    if (priorities != builtPriorities_ || sites != builtBodySites_) {
        builtPriorities_ = priorities;
        builtBodySites_ = sites;
        // The option lists arrived: the same descriptions, their options and selections renewed.
        const FormDescriptions fresh = surgeryFields(*provider_);
        // Just "options" and "selected" are copied, and only where the new description has them,
        // so the other entries keep what they hold. The label serves as the key because the body
        // site has no id.
        for (int r = 0; r < surgeryForm_->rowCount(); ++r)
            for (const FormDescriptionPtr& field : surgeryForm_->row(r)->fields())
                for (const FormDescriptionPtr& next : fresh)
                    if (field->get<QString>(QStringLiteral("label")) == next->get<QString>(QStringLiteral("label")))
                        for (const char* key : {"options", "selected"})
                            if (const DescValue* value = next->find(QString::fromLatin1(key))) field->set(QString::fromLatin1(key), *value);
        surgeryForm_->rebuild();
    }
    // Only a changed team is drawn again, so a field being typed in keeps its text.
    if (teamSnapshot() != builtTeam_) buildTeam();
}

// Copies the members of each role in the order of kRoles, so two snapshots can be compared by
// position. A role the provider doesn't know counts as an empty list, which keeps the positions
// aligned.
std::vector<OtAddToPlanProvider::Members> OtSurgeryAddDetails::teamSnapshot() const {
    std::vector<OtAddToPlanProvider::Members> team;
    for (const char* role : OtAddToPlanProvider::kRoles) {
        const OtAddToPlanProvider::Members* members = provider_->members(role);
        team.push_back(members ? *members : OtAddToPlanProvider::Members());
    }
    return team;
}

void OtSurgeryAddDetails::buildTeam() {
    theatre::dropRows(team_);
    // Taken together with the redraw, so the snapshot matches the rows on screen; left stale,
    // every later signal would rebuild the team and disturb a field being typed in.
    builtTeam_ = teamSnapshot();
    for (const char* role : OtAddToPlanProvider::kRoles) team_->addWidget(buildRole(role, teamHost_), 1, Qt::AlignTop);
}

QWidget* OtSurgeryAddDetails::buildRole(const char* role, QWidget* parent) {
    auto* box = new QWidget(parent);
    // roleColumn() finds the box by this name, so both must build it the same way.
    box->setObjectName(QStringLiteral("otRole:") + QString::fromLatin1(role));
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(theme::current().space.sm);
    const OtAddToPlanProvider::Members* members = provider_->members(role);
    // An unknown role still gets its named box, which keeps its place among the columns, but no
    // rows and no add button.
    if (!members) return box;
    const bool editable = provider_->isEditable();
    for (int index = 0; index < static_cast<int>(members->size()); ++index) {
        auto* row = new QWidget(box);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        AppAutoCompleteAsync::Options o;
        o.label = HIS_LOCAL::roleLabel(role);
        // The row owns the controller, so both go together when the team is redrawn.
        o.controller = new TextController(QString::fromStdString((*members)[static_cast<size_t>(index)].name), row);
        o.enabled = editable;
        o.search = [](QString text) { return AutoCompleteFunctions::searchPractitioner(std::move(text)); };
        // The index is fixed when the row is built. Removing member 1 of three moves member 2 down
        // to 1, but it also changes the snapshot, so the next changed signal builds rows with
        // fresh indices.
        o.onSelected = [this, role = std::string(role), index](const AutocompleteItem& item) {
            try {
                const Practitioner chosen = Practitioner::fromJson(parseJsonOrThrow(item.value.toStdString()));
                provider_->onChangeMember(role, index, chosen.id.value_or(""), chosen.fullName());
            } catch (const std::exception&) {
                // A suggestion that can't be read as a practitioner clears the member's id and
                // name instead of leaving the previous person in place.
                provider_->onChangeMember(role, index, "", "");
            }
        };
        auto* field = new AppAutoCompleteAsync(std::move(o), nullptr, row);
        field->setObjectName(QStringLiteral("otMemberField"));
        line->addWidget(field, 1);
        // The first row has no bin, so one member always remains when removing from here: a role
        // with two members shows a single bin, beside the second.
        if (editable && index > 0) {
            auto* remove = new AppIconButton(Glyph::bin, [this, role = std::string(role), index] {
                provider_->removeMember(role, index);
            }, row);
            remove->setObjectName(QStringLiteral("otRemoveMember"));
            line->addWidget(remove, 0, Qt::AlignBottom);
        }
        rows->addWidget(row);
    }
    if (editable) {
        auto* more = new AppIconTextButton(translate("Add_more"), [this, role = std::string(role)] { provider_->addMoreItem(role); },
                                           AppIconTextButton::Options{.icon = Glyph::plus}, box);
        more->setObjectName(QStringLiteral("otAddMember"));
        rows->addWidget(more, 0, Qt::AlignLeft);
    }
    return box;
}

// Returns null for a role that isn't in kRoles, since no box of that name is built.
QWidget* OtSurgeryAddDetails::roleColumn(const char* role) const {
    return teamHost_->findChild<QWidget*>(QStringLiteral("otRole:") + QString::fromLatin1(role));
}

QCoro::Task<void> OtSurgeryAddDetails::save() {
    // Values typed just before the press count: the form reports a text only after a pause, so
    // the texts are read from the fields themselves.
    scope_.save();
    // Only fields with both a text controller and an id are gathered; for the rest the provider
    // keeps what the form has already reported.
    FormValueMap typed;
    for (int r = 0; r < surgeryForm_->rowCount(); ++r) {
        AppFormBody* row = surgeryForm_->row(r);
        for (int position = 0; position < row->fieldCount(); ++position) {
            const std::optional<int> id = row->fields()[static_cast<size_t>(position)]->get<int>(QStringLiteral("id"));
            if (TextController* controller = row->controller(position); controller && id) typed[*id] = controller->text();
        }
    }
    // Passed on before validation, so a failed check stops the save but the provider keeps the
    // typed values.
    if (!typed.empty()) provider_->onChangeSurgeonValues(typed);
    if (!scope_.validate().isEmpty()) co_return;
    provider_->setOrderNote(note_->toPlainText());
    // The wait below can outlast this widget, for instance when the dialog is closed meanwhile.
    QPointer<OtSurgeryAddDetails> self(this);
    const std::optional<Surgery> saved = co_await provider_->save();
    // An empty result means nothing was saved: onSaved_ isn't called, and the form stays open with
    // its input.
    if (!self || !saved) co_return;
    if (onSaved_) onSaved_(*saved);
}

// The title and the details form both follow the mode. The guarded pointer is needed because the
// callbacks run later, the saved one after a wait.
OtSurgeryAddPlanDialog::OtSurgeryAddPlanDialog(QWidget* parent, std::shared_ptr<Surgery> surgery,
                                               OtSurgeryAddDetails::OnSaved onSaved, DialogType mode)
    : DivavEduvAlertDialog(parent, translate(mode == DialogType::view ? "Details" : "Add_plan")) {
    setObjectName(QStringLiteral("otSurgeryAddPlanDialog"));
    setBodyWidthFactor(kWidthFactor);
    QPointer<OtSurgeryAddPlanDialog> self(this);
    details_ = new OtSurgeryAddDetails(
        std::move(surgery),
        [self, onSaved = std::move(onSaved)](const Surgery& saved) {
            if (!self) return;
            // Leaves first, so whatever the caller does in onSaved, such as opening another
            // dialog, doesn't happen underneath this one.
            self->leave(true);
            if (onSaved) onSaved(saved);
        },
        mode, [self] { if (self) self->leave(); }, body());
    addChild(details_);
    // The body grows with the team's rows, as far as the window allows.
    connect(&details_->provider(), &OtAddToPlanProvider::changed, this,
            [this] { QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent); });
    // The zero delay lets the constructor finish and control return to the event loop before the
    // body is measured. With this as the context, the call is dropped if the dialog is destroyed
    // first.
    QTimer::singleShot(0, this, &DivavEduvAlertDialog::fitBodyToContent);
}

} // namespace his

#include "moc_ot_surgery_add_details.cpp"
