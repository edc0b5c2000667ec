#pragma once

// The patient list drawer of the patient field: 70 % of the window, the quick and the full
// registration, the active patients (20 a page, highest code first) to tick, "Close" and
// "Apply"; a double click or "Update" opens the patient's profile in a dialog.

#include <optional>
#include <vector>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "ui/common/drawer_surface.h"

namespace his {

class AppOutlinedButton;
class AppSolidButton;
class AppTable;

class PatientListDrawer : public DrawerSurface {
    Q_OBJECT
public:
    static constexpr double kWidthFactor = 0.7;

    // How the drawer closed.
    enum class Road { none, apply, quick, full };

    // hasCallback: the field that opened it hands a chosen patient to its caller.
    PatientListDrawer(QWidget* parent, bool hasCallback);

    // Opens the drawer and follows the road it closed by. Answers the applied patients (any
    // number, none included), or for a quick registration with a callback its created patient;
    // nothing otherwise. A full registration opens its tab and, with a callback, also closes
    // the dialog beneath (the parent).
    static QCoro::Task<std::optional<std::vector<Patient>>> open(QWidget* parent, bool hasCallback);

    AppTable* table() const { return table_; }
    const std::vector<Patient>& checked() const { return checked_; }
    Road road() const { return road_; }
    AppSolidButton* quickButton() const { return quick_; }
    AppSolidButton* fullButton() const { return full_; }
    AppOutlinedButton* closeButton() const { return close_; }
    AppSolidButton* applyButton() const { return apply_; }

    // The profile in a dialog; a save closes it and the drawer and shows "Updated".
    QCoro::Task<void> viewPatient(Patient patient, bool startEditing);

protected:
    void hostResized(const QSize& size) override;

private:
    QWidget* buildButtons(QWidget* parent);
    QWidget* buildFooter(QWidget* parent);
    void finish(Road road);

    AppTable* table_ = nullptr;
    AppSolidButton* quick_ = nullptr;
    AppSolidButton* full_ = nullptr;
    AppOutlinedButton* close_ = nullptr;
    AppSolidButton* apply_ = nullptr;
    std::vector<Patient> checked_;
    Road road_ = Road::none;
};

} // namespace his
