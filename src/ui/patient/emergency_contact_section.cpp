/*
 * Draws the holder's contact list as a grid and turns clicks into calls on the holder. The widget
 * keeps no contacts of its own: cells and buttons carry a position, and the contact is looked up
 * in the holder's list. A click on a role or on delete goes to the holder, and the holder's
 * changed signal then runs rebuild(), which gets a fresh grid from buildGrid(). Adding and editing
 * pass through showContactDialog(), which gives the dialog the same holder.
 */
#include "ui/patient/emergency_contact_section.h"

#include <QBoxLayout>
#include <QPointer>

#include "core/patient/patient.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/add_emergency_contact_dialog.h"
#include "ui/theme/theme.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The colour is a pointer to a token member, not a colour value, so the table can be a
// compile-time constant and is not tied to the colours of one theme.
struct RoleLook {
    ContactRole role;
    const char* name;
    QColor theme::Tokens::* colour;
};
// The order here is the order of the buttons from left to right. The name ends up in the object
// name, as in emergencyContactRoleCommittee, and is not shown to the user.
constexpr RoleLook kRoles[] = {
    {ContactRole::committee, "Committee", &theme::Tokens::primaryTone},
    {ContactRole::testResult, "TestResult", &theme::Tokens::warning},
    {ContactRole::decisionMaker, "DecisionMaker", &theme::Tokens::success},
};

} // namespace HIS_LOCAL
} // namespace

// The base receives the grid builder before holder_ exists, so the builder must not run until the
// constructor body calls rebuild().
EmergencyContactSection::EmergencyContactSection(EmergencyContactsHolder::Contacts contacts,
                                                 EmergencyContactsHolder::ChangeCallback onChange,
                                                 const std::optional<Patient>& patient, QWidget* parent)
    : RegistrySection(QStringLiteral("Emergency_contact_information"), [this] { return buildGrid(); }, parent),
      holder_(std::move(contacts), std::move(onChange)) {
    setObjectName(QStringLiteral("emergencyContactSection"));
    // Set before the first build and before the signal is connected, so the first grid already
    // reflects the patient and this call triggers no second build.
    if (patient) holder_.setPatient(*patient);
    rebuild();
    connect(&holder_, &EmergencyContactsHolder::changed, this, [this] { rebuild(); });
}

EmergencyContactTable* EmergencyContactSection::grid() const { return qobject_cast<EmergencyContactTable*>(content()); }

QWidget* EmergencyContactSection::roleButtons(std::size_t index) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const PersonEmergencyContact& contact = holder_.contacts()[index];
    for (const auto& look : HIS_LOCAL::kRoles) {
        AppIconButton::Options o;
        o.colorRole = look.colour;
        o.width = o.height = 28;
        o.iconSize = 18;
        // Fixed for the life of this button: a click only asks the holder to toggle, and the new
        // mark appears with the next rebuild.
        const bool held = EmergencyContactsHolder::holds(contact, look.role);
        auto* button = new AppIconButton(held ? Glyph::checkBox : Glyph::checkBoxBlank,
                                         [this, index, role = look.role] { (void)holder_.toggleRole(index, role); }, o, box);
        button->setObjectName(QStringLiteral("emergencyContactRole") + QString::fromUtf8(look.name));
        button->setProperty("held", held);
        row->addWidget(button);
    }
    return box;
}

QWidget* EmergencyContactSection::buildGrid() {
    const auto& contacts = holder_.contacts();
    // One builder per column, in the order roles, name, relationship, phone, actions; this must
    // match the columns of the grid.
    const std::vector<CellBuilder<std::size_t>> cells{
        [this](std::size_t i) { return roleButtons(i); },
        [&contacts](std::size_t i) { return RegistryTableParts::textCell(contacts[i].fullName); },
        [&contacts](std::size_t i) { return RegistryTableParts::textCell(contacts[i].relationship); },
        [&contacts](std::size_t i) { return RegistryTableParts::textCell(contacts[i].phone); },
        [this](std::size_t i) {
            return RegistryTableParts::rowActions(
                QStringLiteral("emergencyContact"), [this, i] { (void)showContactDialog(i); },
                [this, i] { (void)holder_.removeContact(i); });
        },
    };
    auto* grid = EmergencyContact<std::size_t>(
        RegistryTableParts::positions(contacts.size()),
        [this](std::optional<int> index) {
            (void)showContactDialog(index ? std::optional<std::size_t>(std::size_t(*index)) : std::nullopt);
        },
        cells);
    // Disabling the grid disables its child widgets too, so role and row buttons need no check of
    // their own.
    grid->setEnabled(holder_.canEdit());
    return grid;
}

// Checks canEdit() itself because it is public and can be called without going through the
// disabled grid.
QCoro::Task<void> EmergencyContactSection::showContactDialog(std::optional<std::size_t> index) {
    if (!holder_.canEdit()) co_return;
    co_await AddEmergencyContactDialog::ask(window(), holder_, index);
}

} // namespace his

#include "moc_emergency_contact_section.cpp"
