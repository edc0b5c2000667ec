/*
 * Edits one emergency contact in a form and hands it to the EmergencyContactsHolder that keeps the
 * list. The constructor fills the form from the contact at the given position, or leaves it blank
 * for a new one. save() turns the form's values into a contact, waits for the holder's verdict and
 * closes the dialog on acceptance; ask() reports that closing as true.
 */
#include "ui/patient/add_emergency_contact_dialog.h"

#include <QPointer>

#include "core/app/registry/emergency_contacts_holder.h"
#include "core/store/translator.h"
#include "ui/common/form/app_form.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

namespace {
namespace HIS_LOCAL {

AppFormModel contactForm() {
    std::vector<DropdownItem> relations;
    // Each key serves as both the stored value and the translation key, so renaming one changes
    // what is saved.
    for (const char* key : {"Family", "Friend", "Employer", "Insurance_company", "Next-of-Kin", "Provider", "Other"})
        relations.emplace_back(translate(key), QString::fromUtf8(key));
    return AppFormModel{.rows = {
        AppFormRow{{{.type = AppFormColumnType::checkbox, .label = translate("Is_commitee"), .key = "commitee"},
                    {.type = AppFormColumnType::checkbox, .label = translate("Is_getResult"), .key = "getResult"},
                    {.type = AppFormColumnType::checkbox, .label = translate("Is_decisionMaker"), .key = "decisionMaker"}}},
        AppFormRow{{{.type = AppFormColumnType::text, .label = translate("Full_name"), .key = "fullName"},
                    {.type = AppFormColumnType::dropdown, .label = translate("Relationship"), .key = "relationship",
                     .options = std::move(relations)},
                    {.type = AppFormColumnType::text, .label = translate("Phone_number"), .key = "phone"}}},
    }};
}

// The form's values as a contact: texts and flags under their keys, the rest left out.
PersonEmergencyContact contactOf(const FormValues& values) {
    PersonEmergencyContact contact;
    // A missing or non-boolean flag stays nullopt, which keeps it apart from an explicit false.
    const auto flag = [&](const char* key) -> std::optional<bool> {
        const FormValue* v = values.find(key);
        if (!v || !v->json().is_boolean()) return std::nullopt;
        return v->json().get<bool>();
    };
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const FormValue* v = values.find(key);
        if (!v || !v->json().is_string()) return std::nullopt;
        return v->json().get<std::string>();
    };
    contact.commitee = flag("commitee");
    contact.getResult = flag("getResult");
    contact.decisionMaker = flag("decisionMaker");
    contact.fullName = text("fullName");
    contact.relationship = text("relationship");
    contact.phone = text("phone");
    return contact;
}

} // namespace HIS_LOCAL
} // namespace

AddEmergencyContactDialog::AddEmergencyContactDialog(QWidget* parent, EmergencyContactsHolder& holder,
                                                     std::optional<std::size_t> position)
    : DivavEduvAlertDialog(parent, translate("Emergency_contact_information")), holder_(&holder), position_(position) {
    setObjectName(QStringLiteral("addEmergencyContactDialog"));
    AppForm::Options options;
    // A position past the end is dropped: with two contacts, position 2 opens a blank form and
    // save() passes no position, as for a new contact.
    if (position_ && *position_ < holder.contacts().size())
        options.initialValues = FormValues::fromJson(holder.contacts()[*position_].toJson());
    else
        position_.reset();
    form_ = new AppForm(HIS_LOCAL::contactForm(), std::move(options));
    form_->setObjectName(QStringLiteral("emergencyContactForm"));
    addChild(form_);
    addChild(RegistryTableParts::cancelSaveRow(this, [this] { return save(); }, QStringLiteral("emergencyContact")));
}

QCoro::Task<bool> AddEmergencyContactDialog::ask(QWidget* parent, EmergencyContactsHolder& holder,
                                                 std::optional<std::size_t> position) {
    // Only the presence of an answer counts here, not its value.
    const auto answer = co_await showModal(new AddEmergencyContactDialog(parent, holder, position));
    co_return answer.has_value();
}

QCoro::Task<void> AddEmergencyContactDialog::save() {
    if (!holder_) co_return;
    // The dialog may be closed and deleted while the holder saves, so self is tested before
    // leave() is called on it.
    QPointer<AddEmergencyContactDialog> self(this);
    // The contact is built from the form before the wait, so later typing does not reach this
    // save.
    const bool taken = co_await holder_->saveContact(position_, HIS_LOCAL::contactOf(form_->values()));
    if (self && taken) leave(true);
}

} // namespace his

#include "moc_add_emergency_contact_dialog.cpp"
