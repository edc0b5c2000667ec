#pragma once

// The inpatient report: the period and the ward choice above one paged grid of the period's
// admissions, searched from its header, with each visit's claim line.

#include <memory>

#include <QWidget>

#include "core/lookup/report_ipd_provider.h"

namespace his {

class AppAutoCompleteAsync;
class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class ReportIpdListScreen : public QWidget {
    Q_OBJECT
public:
    // What the slip column shows until a record supplies a slip value.
    static constexpr const char* kNoSlip = "—";

    explicit ReportIpdListScreen(QWidget* parent = nullptr);
    ~ReportIpdListScreen() override;

    ReportIpdProvider& provider() { return provider_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    AppAutoCompleteAsync* wardField() const { return ward_; }
    AppTable* table() const { return table_; }

private:
    QWidget* buildFilterCard(QWidget* parent);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    ReportIpdProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    QWidget* tableCard_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppAutoCompleteAsync* ward_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
