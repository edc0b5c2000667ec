#pragma once

// What hangs under one analysis, on tabs switched only by their bar: its reference (the ranges of
// a "DETAIL" analysis, the free text of a "TEXT" one), its panic limits and, unless left out, its
// parameters. Shown as its own dialog (90 % of the window) or embedded as the tabs and pages alone.

#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_records.h"
#include "core/net/load_slot.h"

class QStackedWidget;
class QTabBar;

namespace his {

class AppFormField;
class LabAnalyzeChildEditDialog;
class LabAnalyzeInputPanicReference;
class LabAnalyzeReferenceEditDialog;
class TextController;

class LabAnalyzeDetailDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageHeight = 650;

    LabAnalyzeDetailDialog(LabAnalyze analyze, bool leaveOutParams, QWidget* parent = nullptr);
    // As its own dialog over the window; returns once it closed.
    static QCoro::Task<void> open(QWidget* parent, LabAnalyze analyze, bool leaveOutParams);
    // "Analyze_details (name)".
    static QString dialogTitle(const LabAnalyze& analyze);

    QTabBar* tabBar() const { return tabs_; }
    QStackedWidget* pages() const { return pages_; }
    bool isLoading() const { return loading_; }
    const std::vector<LabAnalyzeReference>& references() const { return references_; }
    // The range editor once the analysis was read ("DETAIL" only).
    LabAnalyzeReferenceEditDialog* rangeEditor() const { return rangeEditor_; }
    // The text field of a "TEXT" analysis.
    AppFormField* referenceTextField() const { return referenceText_; }
    LabAnalyzeInputPanicReference* panicPanel() const { return panic_; }
    LabAnalyzeChildEditDialog* parameters() const { return params_; }

    QCoro::Task<void> read();
    QCoro::Task<void> saveReferenceText();

private:
    QWidget* scrollPage(QWidget*& content);
    void buildReferencePage(QWidget* content);
    void showRanges();

    LabAnalyze analyze_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QWidget* referenceBox_ = nullptr;
    QWidget* loader_ = nullptr;
    LabAnalyzeReferenceEditDialog* rangeEditor_ = nullptr;
    TextController* referenceTextValue_ = nullptr;
    AppFormField* referenceText_ = nullptr;
    LabAnalyzeInputPanicReference* panic_ = nullptr;
    LabAnalyzeChildEditDialog* params_ = nullptr;
    bool loading_ = true;
    std::vector<LabAnalyzeReference> references_;
    LoadSlot reading_{this};
    LoadSlot saving_{this};
};

} // namespace his
