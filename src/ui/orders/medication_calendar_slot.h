#pragma once

// The content of one medication calendar cell: one card per administration, top to bottom. Free
// of any screen's state, so the record's tab and the nursing list both use it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QWidget>

#include "core/inpatient/inpatient_records.h"

class QLabel;

namespace his {

// The card colour of a status (ARGB); any other value or none is grey 300.
std::uint32_t medicationStatusColor(const std::optional<std::string>& status);

// One administration: the service name (with showTitle), the planned time, the status and, for a
// skipped or refused one, the reason; on a card of the status colour.
class MedicationCalendarSlotItem : public QFrame {
    Q_OBJECT
public:
    MedicationCalendarSlotItem(const ProductUsage& usage, bool showTitle, QWidget* parent = nullptr);
    QColor cardColor() const { return color_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* timeLabel() const { return time_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* reasonLabel() const { return reason_; }

private:
    QColor color_;
    QLabel* title_ = nullptr;
    QLabel* time_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* reason_ = nullptr;
};

class MedicationCalendarSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    static constexpr int kPadding = 8;
    MedicationCalendarSlot(const std::vector<ProductUsage>& usages, bool showTitle, QWidget* parent = nullptr);
    std::vector<MedicationCalendarSlotItem*> items() const;
};

} // namespace his
