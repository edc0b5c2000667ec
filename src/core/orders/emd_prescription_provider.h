#pragma once

// The state of the e-prescription dialog: the drugs of a diagnosis or of a category, up to three
// chosen drug rows with their counts, and the save that captures the patient's fingerprint and
// sends the prescription to the insurance service.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/orders/emd_bodies.h"
#include "core/orders/emd_records.h"

namespace his {

class DelayTimer;


// What the holder needs of its dialog.
class EmdPrescriptionView {
public:
    virtual ~EmdPrescriptionView() = default;
    // A row's count or days is missing or not above 0: the row fields show their messages.
    virtual void showRowMessages() = 0;
};

class EmdPrescriptionCreateProvider : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kMaxTablets = CreateBodyEmdPrescription::kMaxTablets;
    using Row = CreateBodyEmdPrescriptionTablet;

    // Starts the category load and, when "diagnosis" of the visit data names a code, the load of
    // that code's drugs.
    EmdPrescriptionCreateProvider(std::string visitId, std::string regNo, Json data, EmdPrescriptionView* view,
                                  QObject* parent = nullptr);
    ~EmdPrescriptionCreateProvider() override;

    const std::string& visitId() const { return visitId_; }
    const std::string& regNo() const { return regNo_; }
    const Json& data() const { return data_; }
    const QString& receiptType() const { return receiptType_; }
    const std::optional<QString>& prescriptionType() const { return prescriptionType_; }
    const std::optional<QString>& categoryId() const { return categoryId_; }
    const std::optional<std::string>& diagnosis() const { return diagnosis_; }
    const std::vector<EmdTabletCategory>& categories() const { return categories_; }
    const std::vector<EmdDrugTablet>& allTablets() const { return allTablets_; }
    const std::vector<EmdDrugTablet>& tablets() const { return tablets_; }
    const std::set<std::int64_t>& selectedIds() const { return selectedIds_; }
    const std::vector<Row>& rows() const { return rows_; }
    bool isSelected(const EmdDrugTablet& tablet) const;
    const QString& searchText() const { return searchText_; }
    bool isSaving() const { return saving_; }

    QCoro::Task<void> getCategories();
    QCoro::Task<void> getTabletsByDiagnosis();
    QCoro::Task<void> getTabletsByCategory();
    // The search field changed: the search runs 500 ms after the last change.
    void setSearchText(const QString& text);
    void debounceSearch();
    // Keeps the drugs whose Mongolian name holds the text, both lower-cased; all for "".
    void searchTablets(const QString& text);
    // Selects the drug, or unselects it when it is selected; refused at three selections.
    void addTablet(const EmdDrugTablet& tablet);
    void removeTablet(int index);
    void onChangeDailyCount(int index, std::int64_t count);
    void onChangeTotalDays(int index, std::int64_t days);
    // The JSON text of a chosen ICD-10 entry.
    QCoro::Task<void> onChangeDiagnose(QString value);
    QCoro::Task<void> setCategory(QString categoryId);
    QCoro::Task<void> setReceiptType(QString value);
    void setPrescriptionType(const std::optional<QString>& value);
    // Checks, captures the fingerprint and sends; true when the prescription was saved.
    QCoro::Task<bool> save();
    QCoro::Task<std::optional<std::string>> getPatientFingerPrint();

signals:
    void changed();

private:
    QCoro::Task<void> showError(QString text);
    bool rowsReady() const;

    std::string visitId_, regNo_;
    Json data_;
    EmdPrescriptionView* view_;
    QString receiptType_ = QStringLiteral("1");
    std::optional<QString> prescriptionType_, categoryId_;
    std::optional<std::string> diagnosis_;
    std::vector<EmdTabletCategory> categories_;
    std::vector<EmdDrugTablet> allTablets_, tablets_;
    std::set<std::int64_t> selectedIds_;
    std::vector<Row> rows_;
    QString searchText_;
    bool saving_ = false;
    DelayTimer* searchTimer_;
    LoadSlot categoriesLoad_{this};
    LoadSlot diagnosisLoad_{this};
    LoadSlot categoryLoad_{this};
    LoadSlot saveSlot_{this};
};

} // namespace his
