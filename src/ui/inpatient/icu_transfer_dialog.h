#pragma once

// The intensive-care transfer of one stay ("Transfer"): the destination, date and doctor, the
// hand-over checklist and the personal items sent along, marked as not recorded. Save opens the
// theatre's surgery request (OT) or a ward's admission request (IPD) for the stay's patient; the
// transfer closes once that dialog reports a save, and after a surgery request it reports the
// transfer through onDone.

#include <functional>
#include <map>

#include <QCoroTask>
#include <QPointer>

#include "core/inpatient/icu_transfer_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppFormGenerator;
class AppSolidButton;

class ICUTransferDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    using OnDone = std::function<void(const Admission&)>;

    ICUTransferDialog(QWidget* parent, DialogType mode, Admission admission, OnDone onDone);

    ICUTransferProvider& provider() { return provider_; }
    AppFormGenerator* detailForm() const { return details_; }
    AppFormGenerator* clinicalForm() const { return clinical_; }
    int personalItemRows() const { return static_cast<int>(itemRows_.size()); }
    QWidget* personalItemRow(int index) const;
    AppSolidButton* saveButton() const { return save_; }

    QCoro::Task<void> save();

    static QCoro::Task<std::optional<bool>> open(QWidget* parent, Admission admission, OnDone onDone);

private:
    QCoro::Task<void> showSurgeryRequest();
    QCoro::Task<void> showIPDQueueRequest();
    QLabel* heading(const char* key);
    void syncItemRows();

    ICUTransferProvider provider_;
    OnDone onDone_;
    AppFormGenerator* details_ = nullptr;
    AppFormGenerator* clinical_ = nullptr;
    QVBoxLayout* items_ = nullptr;
    std::map<int, QPointer<QWidget>> itemRows_;
    AppSolidButton* save_ = nullptr;
    bool opening_ = false;
};

} // namespace his
