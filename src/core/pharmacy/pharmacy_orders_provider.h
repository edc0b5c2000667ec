#pragma once

// The list of ward drug-order collections ("/pharmacy-orders"): the wards of the logged
// practitioner, the period the creation dialog starts with, and the grid's rows. No search of
// collections exists on the server, so the rows stay empty; a made collection moves the grid's
// version on, for the list to ask again once one does.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/value_label_items.h"
#include "core/net/load_slot.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

class PharmacyOrdersProvider : public QObject {
    Q_OBJECT
public:
    // Asks the wards at once; both dates are the moment of opening.
    explicit PharmacyOrdersProvider(QObject* parent = nullptr);

    const std::vector<DropdownItem>& wardOptions() const { return wardOptions_; }
    const std::optional<QString>& ward() const { return ward_; }
    const DateTime& startDate() const { return start_; }
    const DateTime& endDate() const { return end_; }
    const std::vector<PharmacyOrderCollection>& collections() const { return collections_; }
    int gridVersion() const { return gridVersion_; }

    QCoro::Task<void> searchWards();
    void onChangeWard(std::optional<QString> ward);
    void onChangeDateValue(const DateTime& start, const DateTime& end);
    // The creation dialog answered: a made collection moves the grid on.
    void onCreated(bool created);

signals:
    void changed();

private:
    std::vector<DropdownItem> wardOptions_;
    std::optional<QString> ward_;
    DateTime start_, end_;
    std::vector<PharmacyOrderCollection> collections_;
    int gridVersion_ = 0;
    LoadSlot wardSlot_{this};
};

} // namespace his
