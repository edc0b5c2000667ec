#pragma once

// The patient's phone contacts: added through the pop-up form (eight digits, no number twice),
// edited in place and deleted. Every change hands the whole list on (rowsChanged); the parent
// keeps its own copy. A row's mark is the table's own and is never handed on.

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/base/value_label_items.h"
#include "core/directory/person.h"
#include "core/patient/edited_rows.h"

namespace his {

// A row's own edit state: the typed number (kept for the next edit), the mark and its type
// choice, taken from the row each time its edit opens.
struct ContactRowEdit {
    QString numberInput;
    bool editing = false;
    bool marked = false;
    std::optional<QString> type;
};

class ContactTableState : public QObject {
    Q_OBJECT
public:
    ContactTableState(std::vector<PersonContact> contacts, bool markSwitch, QObject* parent = nullptr);

    // The contact types: translated labels, the option value stored ("Home_ad", "Mobile_phone", "Work").
    static std::vector<DropdownItem> typeOptions();
    // The numbers that show no mark.
    static bool startsWithPrefix(const QString& number);

    bool markSwitch() const { return markSwitch_; }
    // With the mark switch: "", "Type", "Phone"; without: "Type", "Phone_number" (translated).
    QStringList titles() const;

    // Appends a contact and answers nothing, or answers the message key of a refused number.
    std::optional<QString> add(const std::optional<QString>& type, const QString& number);

    int rowCount() const { return rows_.size(); }
    const PersonContact& row(int index) const { return rows_.at(index).row; }
    const ContactRowEdit& edit(int index) const { return rows_.at(index).edit; }
    std::uint64_t rowKey(int index) const { return rows_.at(index).key; }
    std::vector<PersonContact> rows() const { return rows_.rows(); }
    // Whether the row shows its mark button.
    bool showsMark(int index) const;

    void setNumberInput(int index, const QString& text);
    // A cleared choice (none) leaves the row's type as it is.
    void chooseType(int index, std::optional<QString> type);
    void toggleMark(int index);
    // Flips the row's edit mode and writes its number and type into it.
    void pressEdit(int index);
    void removeRow(std::uint64_t key);

signals:
    void changed();
    void rowsChanged(const std::vector<PersonContact>& rows);

private:
    using Rows = EditedRows<PersonContact, ContactRowEdit>;
    void handOn();

    Rows rows_;
    bool markSwitch_;
};

} // namespace his
