/*
 * Keeps a list of relatives and draws it as a table of positions into that list. onAdd() and
 * onDelete() wait for a dialog, change members_ and then go through callBack(), which informs the
 * owner and redraws. A cancelled dialog changes nothing and sends no callback.
 */
#include "ui/patient/family_table.h"

#include <QPointer>

#include "core/app/registry/registry_rows.h"
#include "core/store/translator.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/family_member_dialog.h"

namespace his {

// The table builder reads members_, which is initialised after the base, so the first rebuild()
// has to wait for the constructor body.
FamilyTable::FamilyTable(std::vector<PersonFamilyMember> members, ChangeCallback onChange, QWidget* parent)
    : RegistrySection(QStringLiteral("Family_members"), [this] { return buildTable(); }, parent),
      members_(std::move(members)),
      onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("familyTable"));
    rebuild();
}

FixedTable* FamilyTable::table() const { return qobject_cast<FixedTable*>(content()); }

QWidget* FamilyTable::buildTable() {
    // Makes a column builder from a pointer to a text field. The field pointer is copied into the
    // inner function, which outlives this call, and members_ is read when the cell is built.
    const auto text = [this](std::optional<std::string> PersonFamilyMember::* field) -> CellBuilder<std::size_t> {
        return [this, field](std::size_t i) { return RegistryTableParts::textCell(members_[i].*field); };
    };
    const std::vector<CellBuilder<std::size_t>> cells{
        text(&PersonFamilyMember::relation),
        text(&PersonFamilyMember::lastName),
        text(&PersonFamilyMember::firstName),
        text(&PersonFamilyMember::phone),
        text(&PersonFamilyMember::nationalityId),
        [this](std::size_t i) {
            // Relatives are not edited here: the pen stays disabled.
            QWidget* actions = RegistryTableParts::rowActions(QStringLiteral("familyMember"), {},
                                                              [this, i] { (void)onDelete(i); }, true);
            actions->setFixedWidth(96);
            return actions;
        },
    };
    // Five headings stand against six cells, the sixth being the row actions. Headings and cells
    // must keep the same order, last name before first name.
    auto* table = DefaultTableGenerator<std::size_t>(
        {translate("Relation"), translate("Last_name"), translate("First_name"), translate("Phone_number"),
         translate("National_ID")},
        RegistryTableParts::positions(members_.size()), cells, [this] { (void)onAdd(); });
    table->setObjectName(QStringLiteral("familyRows"));
    return table;
}

// The owner hears of the change first, if a callback was given; then the table is rebuilt so that
// its positions match the list again.
void FamilyTable::callBack() {
    if (onChange_) onChange_(members_);
    rebuild();
}

QCoro::Task<void> FamilyTable::onAdd() {
    // The section can be destroyed while the dialog is open, so it is checked before any member is
    // touched.
    QPointer<FamilyTable> self(this);
    const auto values = co_await FamilyMemberDialog::ask(window());
    if (!self || !values) co_return;
    try {
        // The record is read before anything is appended, so when reading throws, the list stays
        // as it was and the owner is not called.
        members_.push_back(PersonFamilyMember::fromJson(values->toJson()));
    } catch (const RecordReadError&) {
        co_return;
    }
    callBack();
}

QCoro::Task<void> FamilyTable::onDelete(std::size_t index) {
    QPointer<FamilyTable> self(this);
    const bool confirmed = co_await RegistryRows::confirmRemoval();
    if (!self || !confirmed) co_return;
    // The owner and the table are left alone when removeAt() reports that nothing was removed.
    if (RegistryRows::removeAt(members_, index)) callBack();
}

} // namespace his

#include "moc_family_table.cpp"
