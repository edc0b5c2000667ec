#pragma once

// The specimen reception ("/lab/process"): the period chooser and the scan field in one card,
// then the specimen list beside the chosen specimen's detail. While a scan's receive runs the
// whole body is the loader. The screen owns its own reception state and work list.

#include <QWidget>

class QStackedWidget;

namespace his {

class AppSimpleCalendar;
class BarcodeListenerInput;
class LabProcessDetail;
class LabProcessDetailTable;
class LabProcessTable;
class RebuildHost;
class SampleReception;
class WidgetWidthResizer;
struct BaseFilter;

class LabProcess : public QWidget {
    Q_OBJECT
public:
    explicit LabProcess(QWidget* parent = nullptr);
    ~LabProcess() override;

    SampleReception& reception() { return *reception_; }
    BarcodeListenerInput* scanField() const { return scan_; }
    LabProcessTable* table() const;
    WidgetWidthResizer* resizer() const { return resizer_; }
    LabProcessDetail* detail() const { return detail_; }
    LabProcessDetailTable* detailTable() const { return detailTable_; }
    QStackedWidget* body() const { return body_; }

private:
    void refresh();
    void refreshDetail();

    SampleReception* reception_;
    std::shared_ptr<BaseFilter> gridFilter_;
    QStackedWidget* body_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    BarcodeListenerInput* scan_ = nullptr;
    RebuildHost* host_ = nullptr;
    WidgetWidthResizer* resizer_ = nullptr;
    LabProcessDetail* detail_ = nullptr;
    LabProcessDetailTable* detailTable_ = nullptr;
    std::string detailId_;
};

} // namespace his
