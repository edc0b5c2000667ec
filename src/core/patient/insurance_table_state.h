#pragma once

// The insurance section of the registration: rows kept in memory, added through the pop-up
// form, edited in place and deleted; the insurer choice comes from one search. Every change
// hands the whole row list on (rowsChanged); the parent keeps its own copy.

#include <cstdint>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/net/load_slot.h"
#include "core/patient/edited_rows.h"

namespace his {

struct InsuranceModel {
    int number = 0;
    QString company;
    QString type;
    QString validDate;
    QString percentage;
    bool isPaid = false;
    QString info;
    bool operator==(const InsuranceModel&) const = default;
};

// What the add form holds: option positions (none: never chosen), the date text and the note.
struct InsuranceChoice {
    std::optional<int> company;
    std::optional<int> type;
    QString validDate;
    std::optional<int> percentage;
    std::optional<int> status;
    QString info;
};

// A row's own edit state: the three typed inputs (kept for the next edit) and its choices,
// taken from the row each time its edit opens.
struct InsuranceRowEdit {
    QString typeInput;
    QString validDateInput;
    QString infoInput;
    bool editing = false;
    std::optional<int> company;
    std::optional<int> percentage;
    std::optional<int> status;
};

class InsuranceTableState : public QObject {
    Q_OBJECT
public:
    static constexpr int insurerCount = 100;

    explicit InsuranceTableState(std::vector<InsuranceModel> rows = {}, QObject* parent = nullptr);

    // The fixed option labels: types and shares as written, the status labels translated.
    static const QStringList& typeLabels();
    static const QStringList& percentageLabels();
    static QStringList statusLabels();
    // The insurers' names of the search, in its order (empty until it answers or when it failed).
    const QStringList& agencyNames() const { return agencyNames_; }
    bool loading() const { return loading_; }

    // The insurer search: the first `insurerCount` insurers, no terms, no sort.
    QCoro::Task<void> getAgencies();

    // Appends the row of a complete choice and answers nothing; with a choice never made, adds
    // nothing and answers the label key of the first missing one.
    std::optional<QString> add(const InsuranceChoice& choice);

    int rowCount() const { return rows_.size(); }
    const InsuranceModel& row(int index) const { return rows_.at(index).row; }
    const InsuranceRowEdit& edit(int index) const { return rows_.at(index).edit; }
    std::uint64_t rowKey(int index) const { return rows_.at(index).key; }
    std::vector<InsuranceModel> rows() const { return rows_.rows(); }

    // Typing in a row's inputs changes no row until its edit button is pressed.
    void setTypeInput(int index, const QString& text);
    void setValidDateInput(int index, const QString& text);
    void setInfoInput(int index, const QString& text);
    void chooseCompany(int index, std::optional<int> position);
    void choosePercentage(int index, std::optional<int> position);
    void chooseStatus(int index, std::optional<int> position);
    // Flips the row's edit mode and writes its inputs and choices into it.
    void pressEdit(int index);
    // Removes the row holding the key; the others keep their numbers.
    void removeRow(std::uint64_t key);

signals:
    void changed();
    void rowsChanged(const std::vector<InsuranceModel>& rows);

private:
    using Rows = EditedRows<InsuranceModel, InsuranceRowEdit>;
    void startChoices(Rows::Entry& entry) const;
    void handOn();

    Rows rows_;
    QStringList agencyNames_;
    bool loading_ = false;
    LoadSlot agencies_{this};
};

} // namespace his
