#pragma once

// The e-prescription of the state health insurance: the receipt type, category, prescription
// type and diagnosis fields, the drugs of the register on the left, up to three chosen drugs
// with their counts on the right, and Save, which captures the patient's fingerprint.

#include <cstdint>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/orders/emd_prescription_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace his {

class DialogRegistry;
class FormScope;

class EmdPrescriptionCreateDialog : public DivavEduvAlertDialog, public EmdPrescriptionView {
    Q_OBJECT
public:
    EmdPrescriptionCreateDialog(QWidget* parent, std::string visitId, std::string regNo, Json data);

    EmdPrescriptionCreateProvider& provider() { return provider_; }
    // The field row: made anew when the receipt type changes.
    QWidget* fieldRow() const { return fieldRow_; }
    QScrollArea* tabletsList() const { return tabletsScroll_; }
    QScrollArea* selectedList() const { return rowsScroll_; }

    void showRowMessages() override;
    QCoro::Task<void> save();

protected:
    void hostResized(const QSize& size) override;

private:
    void render();
    void buildFieldRow();
    QWidget* buildTabletsCard(QWidget* parent);
    QWidget* buildSelectedCard(QWidget* parent);
    void renderTablets();
    void renderRows();
    QWidget* tabletTile(const EmdDrugTablet& tablet, QWidget* parent);
    QWidget* rowTile(int index, const EmdPrescriptionCreateProvider::Row& row, QWidget* parent);
    void applyListHeights();

    EmdPrescriptionCreateProvider provider_;
    QWidget* fieldRowHost_ = nullptr;
    QWidget* fieldRow_ = nullptr;
    QString fieldRowKey_;
    QLabel* total_ = nullptr;
    QScrollArea* tabletsScroll_ = nullptr;
    QWidget* tabletsBox_ = nullptr;
    QScrollArea* rowsScroll_ = nullptr;
    QWidget* rowsBox_ = nullptr;
    FormScope* rowsForm_ = nullptr;
    std::vector<std::int64_t> shownRowIds_;
    bool rowsBuilt_ = false;
};

// Registers "EmdPrescriptionCreateDialog", opened with {"visitId", "regNo", "data"}.
void registerEmdPrescriptionDialog(DialogRegistry& dialogs);

} // namespace his
