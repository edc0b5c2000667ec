#pragma once

// The administrations of one day, grouped by planned time: an active one is marked given
// (recorded as a completed order line of the visit), skipped or refused (with a reason); every
// one shown gets a drug label through "Print". Free of any screen's state: the record's
// medication tab and the nursing list open it by name.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QToolButton>
#include <QWidget>

#include "core/inpatient/inpatient_records.h"
#include "core/inpatient/medication_calendar.h"
#include "core/patient/patient.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;

namespace his {

class DialogRegistry;

// A filled button 90 wide: a white icon of 22 above the translated word in upper case.
class ColoredBtn : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 90;
    // `word` is "given", "skipped" or "refused".
    ColoredBtn(uint glyph, const QColor& color, const char* word, std::function<void()> onPressed,
               QWidget* parent = nullptr);
    QColor color() const { return color_; }

private:
    QColor color_;
};

// One administration's row: the drug, its sell-condition badge, quantity, dose and route, the
// special instruction and, for an active one, the three action buttons.
class MedicationListTile : public QWidget {
    Q_OBJECT
public:
    using OnAction = std::function<void(const QString& word)>;
    MedicationListTile(const ProductUsage& usage, OnAction onAction, QWidget* parent = nullptr);
    // The buttons in order "given", "skipped", "refused"; none for an administration that is not active.
    const std::vector<ColoredBtn*>& buttons() const { return buttons_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* badge() const { return badge_; }
    QLabel* quantityLabel() const { return quantity_; }
    QLabel* instructionLabel() const { return instruction_; }
    void setBusy(bool busy);

private:
    std::vector<ColoredBtn*> buttons_;
    QLabel* name_ = nullptr;
    QLabel* badge_ = nullptr;
    QLabel* quantity_ = nullptr;
    QLabel* instruction_ = nullptr;
};

class EmrMedicationDetailsDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    EmrMedicationDetailsDialog(QWidget* parent, std::vector<ProductUsage> productUsages,
                               std::optional<std::string> visitId, std::optional<Patient> patient);

    const MedicationDayGroups& groups() const { return groups_; }
    const std::vector<MedicationListTile*>& tiles() const { return tiles_; }
    QList<QLabel*> headings() const;
    QToolButton* printButton() const { return print_; }
    QWidget* busyIndicator() const { return busyMark_; }
    bool isBusy() const { return busy_; }

    QCoro::Task<void> given(ProductUsage usage);
    QCoro::Task<void> showNoteInput(ProductUsage usage, QString action);
    QCoro::Task<void> print();

signals:
    // Each action's end, whether or not anything was sent.
    void actionEnded();

private:
    void buildGroups();
    void setBusy(bool busy);

    MedicationDayGroups groups_;
    std::optional<std::string> visitId_;
    std::optional<Patient> patient_;
    std::vector<MedicationListTile*> tiles_;
    QToolButton* print_ = nullptr;
    QWidget* busyMark_ = nullptr;
    bool busy_ = false;
};

void registerMedicationDetailsDialog(DialogRegistry& dialogs);

} // namespace his
