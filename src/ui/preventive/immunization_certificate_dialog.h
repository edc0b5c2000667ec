#pragma once

// The full vaccination certificate of the immunisation profile: the columns of a child's
// vaccination record over a grid that has no rows yet, with its header and paging bar.

#include <memory>
#include <optional>

#include <QCoroTask>

#include "core/app/table/table_meta.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppSolidButton;
class AppTable;
class AppTextButton;
class DialogRegistry;
class EnrolledPatientProvider;

class ImmunizationCertificateDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    // page: the profile's current page, which the grid shows as its own.
    ImmunizationCertificateDialog(QWidget* parent, int page);

    // The grid's description: fourteen columns, 15 rows a page of 34, the paging bar, no rows.
    // onDiscard: the last column's action.
    static std::shared_ptr<AppTableMeta> tableMeta(int page, TableRowCallback onDiscard = {});

    AppTable* table() const { return table_; }
    AppSolidButton* pdfButton() const { return pdf_; }
    AppTextButton* closeButton() const { return close_; }

    // The last column's action: the discard-reason dialog, whose save keeps nothing.
    static QCoro::Task<void> askDiscardReason(QWidget* parent);

private:
    AppTable* table_;
    AppSolidButton* pdf_;
    AppTextButton* close_;
};

// Shows the certificate for the profile screen's holder.
QCoro::Task<void> viewCertificateDialog(QWidget* parent, const EnrolledPatientProvider& provider);

// Registers the certificate and the refusal form by name for the immunisation screens.
void registerImmunizationDialogs(DialogRegistry& dialogs);

} // namespace his
