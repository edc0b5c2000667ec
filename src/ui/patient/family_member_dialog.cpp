/*
 * Asks for one relative in a modal form and returns the typed values. ask() opens the dialog and
 * waits; save() settles the relation, stores the values in answer_ and closes, which lets ask() go
 * on. The answer sits in shared storage, so it can be read after the dialog is gone.
 */
#include "ui/patient/family_member_dialog.h"

#include "core/lookup/autocomplete_sources.h"
#include "core/store/translator.h"
#include "ui/common/form/app_form.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr const char* kRelationCore = "ar_geriin_burtgel";

AppFormModel familyForm() {
    return AppFormModel{.rows = {AppFormRow{{
        {.type = AppFormColumnType::autoComplete, .label = translate("Relation"), .key = "relation",
         .search = [](QString typed, const FormValues&) {
             return AutoCompleteFunctions::searchSnoMed(kRelationCore, std::move(typed));
         }},
        {.type = AppFormColumnType::text, .label = translate("First_name"), .key = "firstName", .required = true},
        {.type = AppFormColumnType::text, .label = translate("Last_name"), .key = "lastName", .required = true},
        {.type = AppFormColumnType::text, .label = translate("National_ID"), .key = "nationalityId", .required = true,
         .inputFormatters = {registerNumberFormatter()}},
        {.type = AppFormColumnType::text, .label = translate("Phone_number"), .key = "phone", .required = true,
         .inputFormatters = {phoneFormatter(8)}},
    }}}};
}

// A missing key and a value that is not a string both count as no text. An empty string does count
// as text.
bool holdsText(const FormValue* value) { return value && value->json().is_string(); }

} // namespace HIS_LOCAL
} // namespace

FamilyMemberDialog::FamilyMemberDialog(QWidget* parent) : DivavEduvAlertDialog(parent, translate("Family_member")) {
    setObjectName(QStringLiteral("familyMemberDialog"));
    setBodyWidthFactor(0.7);
    form_ = new AppForm(HIS_LOCAL::familyForm());
    form_->setObjectName(QStringLiteral("familyMemberForm"));
    addChild(form_);
    addChild(RegistryTableParts::cancelSaveRow(this, [this]() -> QCoro::Task<void> {
        save();
        co_return;
    }, QStringLiteral("familyMember")));
}

QCoro::Task<std::optional<FormValues>> FamilyMemberDialog::ask(QWidget* parent) {
    auto* dialog = new FamilyMemberDialog(parent);
    // Takes its own share of the answer before waiting, because the dialog may no longer exist
    // when showModal() returns.
    const auto answer = dialog->answer_;
    co_await showModal(dialog);
    co_return *answer;
}

// Chooses the relation in a fixed order: with the label "Mother" and the typed text "Mot" it
// stores "Mother"; with only "Uncle" typed it stores "Uncle"; with neither it stores null.
void FamilyMemberDialog::save() {
    FormValues values = form_->values();
    const FormValue* label = values.find("relation|LABEL");
    const FormValue* typed = values.find("relation|CONTROLLER");
    if (HIS_LOCAL::holdsText(label))
        values.set("relation", *label);
    else if (HIS_LOCAL::holdsText(typed))
        values.set("relation", *typed);
    else
        values.set("relation", Json());
    *answer_ = std::move(values);
    // Comes after the answer is stored, since closing ends the wait in ask().
    leave(true);
}

} // namespace his

#include "moc_family_member_dialog.cpp"
