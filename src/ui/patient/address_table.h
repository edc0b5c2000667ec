#pragma once

// The patient's addresses: kind and full address per row, with edit and delete, and an add button
// in the heading. Every change hands the whole new list to the change callback.

#include <functional>
#include <vector>

#include <QCoroTask>

#include "core/directory/registry_records.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

class FixedTable;

class AddressTable : public RegistrySection {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const std::vector<AddressModelBig>&)>;
    AddressTable(std::vector<AddressModelBig> address, ChangeCallback onChange, QWidget* parent = nullptr);

    const std::vector<AddressModelBig>& address() const { return address_; }
    FixedTable* table() const;

    QCoro::Task<void> onAdd();
    QCoro::Task<void> onEdit(std::size_t index);
    QCoro::Task<void> onDelete(std::size_t index);

private:
    QWidget* buildTable();
    void changedList();

    std::vector<AddressModelBig> address_;
    ChangeCallback onChange_;
};

} // namespace his
