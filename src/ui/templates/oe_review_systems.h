#pragma once

// The nurse's review-of-systems sheet of one admission: the admission's header, then three
// aligned columns (the checklist's labels, the value column of this assessment and the nursing
// problems), with the legend under the help icon; saved as one composition.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/emr/review_systems_state.h"
#include <QLabel>

#include "ui/common/divav_eduv_alert_dialog.h"

class QScrollArea;

namespace his {

class AppHover;
class DialogRegistry;
class OeMonitoringCell;
class OeMonitoringLabelColumn;
class OeMonitoringNursingProblems;

// The fill-in legend: the paper form's marks, drawn as a label column without head.
class FillInstration : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWindowShare = 0.7;
    static constexpr int kRowHeight = 50;
    explicit FillInstration(QWidget* parent = nullptr);
    // The legend's lines.
    static OeItems items();

protected:
    // A white card with a black border, 70 % of its window wide.
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
};

class OeReviewSystems : public DivavEduvAlertDialog, public ReviewSystemsView {
    Q_OBJECT
public:
    static constexpr int kValueColumnWidth = 50;

    OeReviewSystems(QWidget* parent, std::optional<std::string> visitId, Admission admission);

    ReviewSystemsSheet& sheet() { return sheet_; }
    // Null while loading.
    OeMonitoringLabelColumn* labelColumn() const { return labels_; }
    QScrollArea* valueScroll() const { return values_; }
    OeMonitoringNursingProblems* problemsColumn() const { return problems_; }
    // The value column's head and its leaf cells, in tree order.
    OeMonitoringCell* valueHead() const { return valueHead_; }
    const std::vector<OeMonitoringCell*>& valueCells() const { return valueCells_; }
    AppHover* help() const { return help_; }

    QCoro::Task<std::optional<QString>> askNote() override;
    void closeSaved() override;
    bool isStillShown() const override;

private:
    struct Cell {
        const OeVSMT* node;
        const OeVSMT* parent;
        OeCell kind;
        QWidget* control;
    };
    void render();
    void buildGrid();
    QWidget* buildValueColumn(QWidget* parent);
    void addLeaves(QWidget* column, const OeItems& nodes, const OeVSMT* parent);
    void refreshCells();

    ReviewSystemsSheet sheet_;
    QWidget* loading_ = nullptr;
    QWidget* grid_ = nullptr;
    OeMonitoringLabelColumn* labels_ = nullptr;
    QScrollArea* values_ = nullptr;
    OeMonitoringNursingProblems* problems_ = nullptr;
    OeMonitoringCell* valueHead_ = nullptr;
    std::vector<OeMonitoringCell*> valueCells_;
    std::vector<Cell> cells_;
    AppHover* help_ = nullptr;
};

// A label that runs its action when tapped.
class OeTapLabel : public QLabel {
public:
    OeTapLabel(std::function<void()> onTap, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onTap_;
};

// The inpatient header block of the admission (IpdAdmissionHeader).
QWidget* ipdAdmissionHeader(const Admission& admission, QWidget* parent);
// The {"visitId", "admission"} arguments a nursing dialog is opened with.
std::optional<std::string> visitIdArgument(const Json& arguments);
Admission admissionArgument(const Json& arguments);

// Opens the sheet by name with {"visitId", "admission"}.
void registerReviewSystemsDialog(DialogRegistry& dialogs);

} // namespace his
