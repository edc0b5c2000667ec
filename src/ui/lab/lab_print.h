#pragma once

// The result print list ("/lab/print"): the period chooser in a card, then the page of laboratory
// visits beside the panel of the chosen visit, whose ticked confirmed lines print as one result
// document. The screen owns its list's state.

#include <functional>
#include <memory>
#include <optional>

#include <QWidget>

#include "core/lab/lab_records.h"

class QScrollArea;

namespace his {

class AppSimpleCalendar;
class AppTable;
class LabExamPrintProvider;
class LabPrintDetailTable;
class WidgetWidthResizer;
struct AppTableMeta;
struct BaseFilter;

// The list grid: one page of visits, paged and searched through the holder.
class LabPrintTable : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "lab_print_table";

    LabPrintTable(LabExamPrintProvider& list, std::shared_ptr<BaseFilter> filter,
                  std::function<void(const LabVisit&)> onTap, QWidget* parent = nullptr);

    AppTable* table() const { return table_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();
    void showRows();

    LabExamPrintProvider& list_;
    std::shared_ptr<BaseFilter> filter_;
    std::function<void(const LabVisit&)> onTap_;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
};

class LabPrint : public QWidget {
    Q_OBJECT
public:
    explicit LabPrint(QWidget* parent = nullptr);
    ~LabPrint() override;

    LabExamPrintProvider& provider() { return *provider_; }
    const std::optional<LabVisit>& selectedVisit() const { return selectedVisit_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    LabPrintTable* table() const { return table_; }
    WidgetWidthResizer* resizer() const { return resizer_; }
    // The panel of the chosen visit; null while none is chosen.
    LabPrintDetailTable* detail() const { return detail_; }

    // Opens the panel for the visit (another visit starts it afresh).
    void updateData(const LabVisit& visit);
    // Closes the panel.
    void closeCallback();

private:
    LabExamPrintProvider* provider_;
    std::shared_ptr<BaseFilter> gridFilter_;
    std::optional<LabVisit> selectedVisit_;
    QScrollArea* scroll_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    LabPrintTable* table_ = nullptr;
    WidgetWidthResizer* resizer_ = nullptr;
    LabPrintDetailTable* detail_ = nullptr;
};

} // namespace his
