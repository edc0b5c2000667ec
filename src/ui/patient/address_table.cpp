/*
 * Shows a list of addresses as table rows and lets the user add, edit and delete them. address_ is
 * the copy the widget works on, and buildTable() draws it by row position. onAdd(), onEdit() and
 * onDelete() each wait for a dialog, change address_ and finish in changedList(), which redraws
 * the rows and reports the list.
 */
#include "ui/patient/address_table.h"

#include <QPointer>

#include "core/app/registry/registry_rows.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/table/default_table.h"
#include "ui/patient/add_address_dialog.h"

namespace his {

namespace {
namespace HIS_LOCAL {

// The dialog's values as an address row; none when a value is not text.
std::optional<AddressModelBig> addressOf(const FormValues& values) {
    // onAdd() and onEdit() take nullopt as no change, so a row that cannot be read leaves the list
    // as it was.
    try {
        return AddressModelBig::fromJson(values.toJson());
    } catch (const RecordReadError&) {
        return std::nullopt;
    }
}

} // namespace HIS_LOCAL
} // namespace

AddressTable::AddressTable(std::vector<AddressModelBig> address, ChangeCallback onChange, QWidget* parent)
    : RegistrySection(QStringLiteral("Address_details"), [this] { return buildTable(); }, parent),
      address_(std::move(address)),
      onChange_(std::move(onChange)) {
    setObjectName(QStringLiteral("addressTable"));
    // Drawn here in the body, since the base is constructed before address_ and buildTable() reads
    // address_.
    rebuild();
}

FixedTable* AddressTable::table() const { return qobject_cast<FixedTable*>(content()); }

QWidget* AddressTable::buildTable() {
    // Each cell receives a row position, not an address. The positions captured by the buttons
    // stay right because changedList() builds the table anew after a change.
    const std::vector<CellBuilder<std::size_t>> cells{
        [this](std::size_t i) {
            const auto& type = address_[i].type;
            return RegistryTableParts::textCell(type ? std::optional(contactUseLabel(*type).toStdString()) : std::nullopt);
        },
        [this](std::size_t i) { return RegistryTableParts::textCell(address_[i].getFullAddress()); },
        [this](std::size_t i) {
            return RegistryTableParts::rowActions(
                QStringLiteral("address"), [this, i] { (void)onEdit(i); }, [this, i] { (void)onDelete(i); });
        },
    };
    auto* table = DefaultTableGenerator<std::size_t>({translate("Type"), translate("Address")},
                                                     RegistryTableParts::positions(address_.size()), cells,
                                                     [this] { (void)onAdd(); });
    table->setObjectName(QStringLiteral("addressRows"));
    return table;
}

void AddressTable::changedList() {
    rebuild();
    if (onChange_) onChange_(address_);
}

QCoro::Task<void> AddressTable::onAdd() {
    // The table may be destroyed while the dialog is open, so self is tested before address_ is
    // touched.
    QPointer<AddressTable> self(this);
    const auto values = co_await AddAddressDialog::ask(window());
    if (!self || !values) co_return;
    if (auto row = HIS_LOCAL::addressOf(*values)) {
        address_.push_back(std::move(*row));
        changedList();
    }
}

QCoro::Task<void> AddressTable::onEdit(std::size_t index) {
    if (index >= address_.size()) co_return;
    QPointer<AddressTable> self(this);
    const auto values = co_await AddAddressDialog::ask(window(), address_[index].toJson());
    // The index is checked again because the list may have shrunk during the wait.
    if (!self || !values || index >= address_.size()) co_return;
    if (auto row = HIS_LOCAL::addressOf(*values)) {
        RegistryRows::place(address_, index, std::move(*row));
        changedList();
    }
}

QCoro::Task<void> AddressTable::onDelete(std::size_t index) {
    QPointer<AddressTable> self(this);
    const bool confirmed = co_await RegistryRows::confirmRemoval();
    if (!self || !confirmed) co_return;
    // Nothing is redrawn or reported when removeAt() returns false.
    if (RegistryRows::removeAt(address_, index)) changedList();
}

} // namespace his

#include "moc_address_table.cpp"
