#pragma once

// The patient list ("/search_profile"): the title row with the quick and the full registration,
// and the table of active patients with its row actions and their popups.

#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/app/registry/patient_list_controller.h"

namespace his {

class AppTable;
class AppSolidButton;
class RebuildHost;
class TextController;

// The table and the popups of its row actions; the grid is built anew when the holder's
// refresh key rises.
class PatientDataTable : public QWidget, public PatientListView {
    Q_OBJECT
public:
    explicit PatientDataTable(QWidget* parent = nullptr);
    ~PatientDataTable() override;

    PatientListController& controller() { return controller_; }
    // The grid shown now.
    AppTable* table() const;
    // The text of the delete popup's reason field, kept between popups.
    TextController* reasonText() const { return reason_; }

    QCoro::Task<std::optional<QString>> confirmWithReason(QString message, bool withReason, QString reason) override;
    QCoro::Task<std::optional<std::string>> chooseMergePrimary(std::vector<Patient> patients) override;

private:
    QWidget* buildGrid(QWidget* parent);

    PatientListController controller_;
    TextController* reason_;
    RebuildHost* host_;
};

class PatientSearch : public QWidget {
    Q_OBJECT
public:
    explicit PatientSearch(QWidget* parent = nullptr);

    PatientDataTable* dataTable() const { return table_; }
    AppSolidButton* quickButton() const { return quick_; }
    AppSolidButton* fullButton() const { return full_; }

private:
    QWidget* buildTitleRow(QWidget* parent);

    AppSolidButton* quick_ = nullptr;
    AppSolidButton* full_ = nullptr;
    PatientDataTable* table_ = nullptr;
};

// The quick registration ("Quick_registration") and full registration ("Full_registration")
// buttons the list and the drawer share: the light and the dark filled button.
AppSolidButton* quickRegistrationButton(QWidget* parent);
AppSolidButton* fullRegistrationButton(QWidget* parent);

} // namespace his
