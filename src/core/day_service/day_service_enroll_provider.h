#pragma once

// Enrolling a patient in a day service: an episode of care from a start date for a number of
// whole days, and the service rows of the stay.

#include <map>
#include <optional>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/keyed_rows.h"
#include "core/emr/encounter_bodies.h"
#include "core/patient/patient.h"

namespace his {

class DayServiceEnrollPatientProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int startDateField = 3;
    static constexpr int dayCountField = 5;
    static constexpr int reasonField = 4;

    explicit DayServiceEnrollPatientProvider(Patient patient, QObject* parent = nullptr);

    const Patient& patient() const { return patient_; }
    // Field id to text; at creation the start date, today as "yyyy-MM-dd".
    const std::map<int, QString>& values() const { return values_; }
    bool isLoading() const { return loading_; }

    void onChangeValues(const std::map<int, QString>& values);
    // The episode the values ask for: from 00:00 of the start date for the day count in whole
    // days. None without a start date that reads or with a day count that is not all digits.
    std::optional<CreateBodyEpisode> body() const;
    // Sends the episode (nothing while one is being sent or without a body); the success popup,
    // or the error popup with the server's message. True when the episode was created.
    QCoro::Task<bool> enroll();

signals:
    void changed();

private:
    Patient patient_;
    std::map<int, QString> values_;
    bool loading_ = false;
};

// The service rows of the enrolment dialog.
class DayServiceEnrollPatientListTileProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int serviceTypeField = 1;
    static constexpr int serviceField = 2;
    static constexpr int dayField = 3;
    struct Row {
        int key = 0;  // stays with the row while others come and go
        std::map<int, QString> values;
    };

    explicit DayServiceEnrollPatientListTileProvider(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<Row>& rows() const { return rows_.rows(); }
    // The position of the row with the key; -1 when it is gone.
    int indexOf(int key) const { return rows_.indexOf(key); }
    void onAddMoreService();
    void removeService(int index);
    void onUpdateService(int index, const std::map<int, QString>& values);

signals:
    void changed();

private:
    KeyedRows<Row> rows_;
};

} // namespace his
