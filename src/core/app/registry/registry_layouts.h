#pragma once

// The registry's layout screens, which send no request: the search by orders (a column choice,
// a search text and five placeholder rows per search), the summary dialog's three empty tables
// and the wallet with its sample entries.

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/app/table/table_meta.h"
#include "core/base/date_time.h"
#include "core/patient/patient.h"
#include "core/patient/registry_layout_records.h"

namespace his {

class PatientSearchOrderState : public QObject {
    Q_OBJECT
public:
    // The table's column numbers.
    enum Column { id = 0, gender = 6, rdNumber = 8, dateCreated = 9, phoneNumber = 10, email = 11, open = 12, age = 16 };

    explicit PatientSearchOrderState(QObject* parent = nullptr);

    // "First name" .. "Email" under "1" .. "5", shown as written.
    static std::vector<DropdownItem> columnChoices();
    // The columns in display order; the own cells are the screen's (sampleText, the open icon).
    static TableColumns columns();
    // The fixed text of an own cell; "" for the others. The registration date is today's.
    static QString sampleText(int column);

    const std::optional<QString>& chosenColumn() const { return chosenColumn_; }
    const QString& searchText() const { return searchText_; }
    const TableRows& rows() const { return rows_; }

    void chooseColumn(std::optional<QString> value);
    void setSearchText(QString text);
    // Five new rows, patients "1" to "5" with nothing else; the choice and the text are not read.
    void onSearch();
    // Empties the choice and the text; the rows stay.
    void onClear();

signals:
    void changed();

private:
    std::optional<QString> chosenColumn_;
    QString searchText_;
    TableRows rows_;
};

// The summary dialog's holder: it holds nothing and never notifies.
class PatientSummaryDialogProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
};

// One section of the summary dialog: its heading (shown as written) and its empty table.
struct PatientSummarySection {
    QString heading;
    std::shared_ptr<AppTableMeta> table;
};
// Medication, investigation and immunization; full tables of 10 rows of 34 with paging.
std::vector<PatientSummarySection> patientSummarySections();

// The wallet page: the day shown, the top-up amount as typed and the sample entries.
class PatientWalletState {
public:
    PatientWalletState();

    // "History", "lab_images", "MRI", "Billing", "Wallet"; all but "MRI" are translation keys.
    static QStringList tabTitles();
    static bool translatesTitle(const QString& title) { return title != QStringLiteral("MRI"); }
    static QStringList tableHeadings();

    const DateTime& shownDate() const { return shownDate_; }
    // "MM-р сарын dd, yyyy".
    QString shownDateText() const;
    QString balanceText() const;
    const std::vector<TableWallet>& entries() const { return entries_; }
    const QString& amountText() const { return amountText_; }
    void setAmountText(QString text) { amountText_ = std::move(text); }
    // The amount followed by "₮".
    static QString amountLabel(const TableWallet& entry);

private:
    DateTime shownDate_;
    QString amountText_;
    std::vector<TableWallet> entries_;
};

} // namespace his
