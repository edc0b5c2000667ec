#pragma once

// The inpatient facts at the top of the nursing note and the review of systems: the patient's
// name, ward, record number, room, age and sex, each a fixed label followed by its value.

#include <optional>

#include <utility>
#include <vector>

#include <QWidget>

#include "core/inpatient/inpatient_records.h"

class QLabel;

namespace his {

class IpdAdmissionHeader : public QWidget {
    Q_OBJECT
public:
    // The fixed labels, in place order.
    static constexpr const char* kName = "Эмчлүүлэгчийн овог, нэр: ";
    static constexpr const char* kWard = "Тасаг: ";
    static constexpr const char* kRecordNo = "Өвчний түүх № ";
    static constexpr const char* kRoom = "Өрөө: ";
    static constexpr const char* kAge = "Нас: ";
    static constexpr const char* kSex = "Хүйс: ";

    explicit IpdAdmissionHeader(std::optional<Admission> admission, QWidget* parent = nullptr);

    // The value shown after a label ("" when missing).
    QString value(const char* label) const;

private:
    QWidget* item(const char* label, const QString& value, QWidget* parent);

    std::vector<std::pair<QString, QLabel*>> values_;
};

} // namespace his
