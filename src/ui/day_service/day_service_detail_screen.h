#pragma once

#include <optional>

#include <QString>
#include <QVariant>
#include <QWidget>

#include "core/app/route_args.h"
#include "core/day_service/day_service_detail.h"
#include "ui/frame/screen_registry.h"

class QVBoxLayout;

namespace his {

// The read-only page of one day-service entry: its patient (name, national id, age, gender) and
// its dates, title and status. Without an entry it shows the not-found view. The route shown again
// with another entry, or a new language, builds the page's content again.
class DayServicePatientDetailScreen : public QWidget, public RoutedWith<DayServiceDetailArgs> {
    Q_OBJECT
public:
    explicit DayServicePatientDetailScreen(const std::optional<QVariant>& queue, QWidget* parent = nullptr);
    const std::optional<DayServiceDetail>& detail() const { return detail_; }
    // The value shown beside the label `key`, "" when there is no such line.
    QString valueOf(const char* key) const;

protected:
    void updateArgs(const DayServiceDetailArgs& args) override;

private:
    void showEntry();
    QWidget* buildCard(const DayServiceDetail& detail, QWidget* parent);

    std::optional<QVariant> queue_;
    std::optional<DayServiceDetail> detail_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
};

} // namespace his
