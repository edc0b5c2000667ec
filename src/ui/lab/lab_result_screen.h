#pragma once

// The laboratory results of one visit for the doctor: per specimen a table of its result lines
// with the server's high and low marks, its analyser and sample, and who collected, analysed and
// confirmed it when; "Print" makes the result document. Given a result it shows it at once;
// given a visit id it loads the visit's results and shows them in its place.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/lab_result_view_state.h"

class QAbstractButton;
class QVBoxLayout;

namespace his {

class LabResultScreen : public QWidget {
    Q_OBJECT
public:
    LabResultScreen(std::optional<std::string> visitId, std::optional<LabOrderResult> result = std::nullopt,
                    std::optional<Patient> patient = std::nullopt, QWidget* parent = nullptr);

    LabResultViewState& state() { return state_; }
    const std::optional<std::string>& visitId() const { return state_.visitId(); }
    // What is shown now: the spinner, or the card with the specimens and "Print".
    QWidget* content() const { return content_; }
    QAbstractButton* printButton() const;

    // The shown result as the laboratory result document, through the print service.
    QCoro::Task<void> printPdf();

private:
    void render();
    QWidget* buildCard(const LabOrderResult& result, QWidget* parent);
    QWidget* buildSpecimen(const LabOrderResult& result, const Specimen& specimen, QWidget* parent);

    LabResultViewState state_;
    QVBoxLayout* layout_;
    QWidget* content_ = nullptr;
};

} // namespace his
