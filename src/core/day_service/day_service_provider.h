#pragma once

// The day-service work screen's holder and those of its two companion lists, and the row of those
// lists. The lists have no server side yet: they start empty and nothing fills them.

#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/base/record.h"
#include "core/directory/practitioner.h"
#include "core/patient/patient.h"

namespace his {

// One entry of the day-service patient list and queue, keyed as their columns read it.
struct DayServiceQueue {
    HIS_RECORD(DayServiceQueue, void)
    std::optional<std::string> id;
    std::optional<Patient> patient;
    std::optional<std::string> patientFirstName;
    std::optional<std::string> patientLastName;
    std::optional<std::string> approved;
    std::optional<std::string> emrNo;
    std::optional<Practitioner> practitioner;
    std::optional<std::string> day;
    std::optional<std::string> status;
};

// The work screen reads nothing of its holder; creating it notifies once.
class DayServiceProvider : public QObject {
    Q_OBJECT
public:
    explicit DayServiceProvider(QObject* parent = nullptr);
    // Notifies; there is nothing to fetch yet.
    void fetchDayCardQueues() { emit changed(); }

signals:
    void changed();
};

// The rows of the patient list or the queue: empty, and nothing adds to them.
class DayServiceRowsProvider : public QObject {
    Q_OBJECT
public:
    explicit DayServiceRowsProvider(QObject* parent = nullptr);
    const std::vector<DayServiceQueue>& rows() const { return rows_; }
    void fetchDayCardQueues() { emit changed(); }

signals:
    void changed();

private:
    std::vector<DayServiceQueue> rows_;
};

class DayServicePatientListProvider : public DayServiceRowsProvider {
    Q_OBJECT
public:
    using DayServiceRowsProvider::DayServiceRowsProvider;
};

class DayServiceQueueProvider : public DayServiceRowsProvider {
    Q_OBJECT
public:
    using DayServiceRowsProvider::DayServiceRowsProvider;
};

} // namespace his
