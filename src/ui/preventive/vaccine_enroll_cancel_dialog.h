#pragma once

// The registration form of a refused child vaccination, filled on screen: the guardian and the
// relationship of the person refusing, a signature pad and the paper form with its dotted
// fill-in lines. Nothing typed here is kept once it closes.

#include <optional>
#include <vector>

#include <QCoroTask>
#include <QString>

#include "core/base/value_label_items.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class AppDropdown;
class AppPainter;
class DotForm;

class VaccineEnrollCancelDialog : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    explicit VaccineEnrollCancelDialog(QWidget* parent);

    // Closes by the close cross or a press outside, without an answer.
    static QCoro::Task<void> open(QWidget* parent);

    // "Father" "0", "Mother" "1", "Guardian" "2".
    const std::vector<DropdownItem>& relationshipOptions() const { return relationships_; }
    const std::optional<QString>& relationship() const { return relationship_; }
    void chooseRelationship(const std::optional<QString>& value);

    AppDropdown* relationshipField() const { return relationshipField_; }
    AppPainter* signaturePad() const { return signature_; }
    // The fill-in lines, top to bottom.
    const std::vector<DotForm*>& fillIns() const { return fillIns_; }
    QWidget* imageBox() const { return imageBox_; }

private:
    QWidget* buildPrintedForm(QWidget* parent);
    DotForm* fillIn(const QString& label, int width, QWidget* parent, bool inputFirst = false);

    std::vector<DropdownItem> relationships_;
    std::optional<QString> relationship_;
    AppDropdown* relationshipField_ = nullptr;
    AppPainter* signature_ = nullptr;
    std::vector<DotForm*> fillIns_;
    QWidget* imageBox_ = nullptr;
};

} // namespace his
