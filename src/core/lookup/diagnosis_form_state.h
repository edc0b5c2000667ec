#pragma once

// The state of the hand-built diagnosis form: the value map, the rows by kind, the suggestions
// of a row (DRG groups for the insurance row of an insured visit, else ICD-10 diagnoses) and the
// choice of a diagnosis, which on the insurance row also fills the first primary row from the
// ICD-10 index.

#include <optional>
#include <string>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/emr/diagnosis_rows.h"
#include "core/orders/code_entries.h"

namespace his {

struct DiagnosisFormSetup {
    Json initialValues = Json::object();
    bool isInsuranceVisit = false;
    // The template form's visit: its stored insurance start record limits the DRG search.
    std::string visitId;
};

class DiagnosisFormState : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kDrgCore = "drg1";
    static constexpr const char* kIcdCore = "ICDALL";

    // Builds the rows once from the initial values and the settings.
    explicit DiagnosisFormState(DiagnosisFormSetup setup, QObject* parent = nullptr);

    // The DIAGNOSE_ID setting, the fixed diagnosis template without it.
    static std::string templateId();

    bool isInsuranceVisit() const { return setup_.isInsuranceVisit; }
    const Json& values() const { return values_; }
    const DiagnosisRows& diagnoses() const { return diagnoses_; }
    // The row at a position of a kind; none when there is none.
    const DiagnosisRow* rowAt(const std::string& kind, std::size_t position) const;
    QString fieldText(const DiagnosisRow& row) const;

    // The row searches the DRG index: the insurance row of an insured visit.
    bool searchesDrg(const DiagnosisRow& row) const;
    // The search index core of the row's search dialog.
    std::string dialogCore(const DiagnosisRow& row) const;
    // The insurance sub-type of the visit's stored start record; none without one.
    std::optional<std::string> hicsServiceId() const;
    // The suggestions for text typed into the row's field.
    QCoro::Task<std::vector<AutocompleteItem>> suggestions(DiagnosisRow row, QString text) const;

    // A choice (a document as JSON text) or, with empty text, a cleared field.
    QCoro::Task<void> onChanged(std::string kind, QString text, std::size_t position);
    // The first document of the ICD-10 search for the code; none when it fails or finds nothing.
    static QCoro::Task<std::optional<ICD10>> getIcd10ByCode(std::string code);

    void addMoreDiagnosis(const std::string& kind);
    void removeDiagnose(const std::string& kind, std::size_t position);
    Json getValues() const;
    void clear();

signals:
    // The rows or their entries changed.
    void changed();

private:
    void fillPrimaryFrom(const ICD10& icd);

    DiagnosisFormSetup setup_;
    Json values_;
    DiagnosisRows diagnoses_;
};

} // namespace his
