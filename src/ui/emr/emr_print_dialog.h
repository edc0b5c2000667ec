#pragma once

// The record print: "Images", the visit's files and pictures as tiles to choose beside a live
// preview of the print that follows every choice, and the order table's link that opens it.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "core/directory/registry_records.h"
#include "core/net/load_slot.h"
#include "core/pharmacy/pharmacy_records.h"
#include "core/reception/visit.h"
#include "ui/common/divav_eduv_alert_dialog.h"
#include "ui/common/print/pdf_document.h"

class QLabel;

namespace his {

class AppSolidButton;
class EmrPrintState;
class EmrProvider;

// "Chosen: n / m", Cancel, and Save (only while something is chosen), which answers the chosen
// files in the order they were chosen. A tap outside closes it without an answer.
class EmrPrintDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    struct Inputs {
        std::string visitId;
        std::string patientId;
        std::vector<Prescription> prescriptions;
        std::optional<Visit> visit;
    };
    // `record` gives the patient, the study and the insurance text; none: neither is known.
    EmrPrintDialog(QWidget* parent, Inputs inputs, EmrProvider* record);

    static QCoro::Task<std::vector<FileExamItem>> ask(QWidget* parent, Inputs inputs, EmrProvider* record);

    EmrPrintState& state() const { return *state_; }
    QLabel* chosenCount() const { return chosenCount_; }
    AppSolidButton* saveButton() const { return save_; }
    // One tile per file, in the order of the files.
    const std::vector<QWidget*>& tiles() const { return tiles_; }
    // The last preview made; nothing before the first.
    const std::optional<print::PdfOutcome>& preview() const { return preview_; }
    // The record print of the chosen files: the imaging report form for a study, else the visit
    // summary. The pictures are fetched all at once, each address once for the dialog; one that
    // does not load or decode is left out. Never throws.
    QCoro::Task<print::PdfOutcome> generatePdf();

signals:
    // A new preview is shown.
    void previewed();

private:
    void render();
    void buildTiles();
    QCoro::Task<void> refreshPreview();
    QCoro::Task<QImage> picture(QString address);
    QCoro::Task<void> printPreview();
    void openPreview();

    Inputs inputs_;
    QPointer<EmrProvider> record_;
    EmrPrintState* state_;
    QLabel* chosenCount_;
    AppSolidButton* save_;
    QWidget* tileBox_;
    QWidget* previewBox_;
    QWidget* previewView_ = nullptr;
    std::vector<QWidget*> tiles_;
    std::size_t tiledFiles_ = 0;
    bool tiledLoading_ = true;
    std::optional<print::PdfOutcome> preview_;
    std::map<QString, QImage> pictures_;
    std::optional<QImage> logo_;
    LoadSlot previewSlot_{this};
    std::shared_ptr<std::vector<FileExamItem>> answer_ = std::make_shared<std::vector<FileExamItem>>();
};

// "Print_emr" and the print mark: opens EmrPrintDialog for the visit, once it is known, with the
// prescriptions of the moment and the record screen's holder found above it.
class EmrPrintWidget : public QWidget {
    Q_OBJECT
public:
    EmrPrintWidget(std::string patientId, std::function<std::vector<Prescription>()> prescriptions,
                   QWidget* parent = nullptr);
    void setVisit(std::optional<Visit> visit) { visit_ = std::move(visit); }
    // The files the dialog answered; none when there is no visit or it closed without Save.
    QCoro::Task<std::vector<FileExamItem>> printExamination();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string patientId_;
    std::function<std::vector<Prescription>()> prescriptions_;
    std::optional<Visit> visit_;
};

} // namespace his
