#pragma once

// The patient's relatives: relation, names, phone and register number per row, with an add
// button in the heading and a delete (after "Are_you_sure") per row. The table works on its own
// copy of the list and hands the whole list to the change callback after every change.

#include <functional>
#include <vector>

#include <QCoroTask>

#include "core/directory/person.h"
#include "ui/patient/registry_table_parts.h"

namespace his {

class FixedTable;

class FamilyTable : public RegistrySection {
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const std::vector<PersonFamilyMember>&)>;
    FamilyTable(std::vector<PersonFamilyMember> members, ChangeCallback onChange, QWidget* parent = nullptr);

    const std::vector<PersonFamilyMember>& members() const { return members_; }
    FixedTable* table() const;

    QCoro::Task<void> onAdd();
    QCoro::Task<void> onDelete(std::size_t index);

private:
    QWidget* buildTable();
    void callBack();

    std::vector<PersonFamilyMember> members_;
    ChangeCallback onChange_;
};

} // namespace his
