#pragma once

// The prescription order dialog: the drug search on the left, the order lines with their dosing,
// group marks and stock warnings on the right, the template library and Cancel and Save below.
// All state lives in its PrescriptionOrderDialogProvider.

#include <functional>
#include <optional>

#include <QAbstractListModel>
#include <QFrame>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include "core/erp/drug.h"
#include "core/pharmacy/prescription_order_provider.h"
#include "ui/common/divav_eduv_alert_dialog.h"

class QLabel;
class QLineEdit;
class QListView;
class QScrollArea;
class QVBoxLayout;

namespace his {

class AppDropdown;
class AppHover;
class AppIconButton;
class AppOutlinedButton;
class DialogRegistry;

// The stock figures shown when the stock is short.
class QuantityInfo : public QWidget {
    Q_OBJECT
public:
    explicit QuantityInfo(const Drug& drug, QWidget* parent = nullptr);
};

// One drug: name, trade name, route, type; with a quantity above the stock on hand a red border
// and an information icon whose hover card shows the stock.
class DrugListTile : public QFrame {
    Q_OBJECT
public:
    DrugListTile(std::optional<double> quantity, const Drug& drug, QWidget* parent = nullptr);
    // A quantity given and above the stock on hand (absent counts 0).
    static bool stockShort(std::optional<double> quantity, const Drug& drug);
    bool isShort() const { return short_; }
    // The information icon's hover card; null when the stock is not short.
    AppHover* hover() const { return hover_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool short_;
    AppHover* hover_ = nullptr;
};

// The 14 × 14 group mark: a single tap waits out the double-click interval, a double click
// cancels it and takes the line out of its group.
class PrescriptionGroupMark : public QWidget {
    Q_OBJECT
public:
    PrescriptionGroupMark(std::optional<Argb> colour, std::function<void()> onTap, std::function<void()> onDoubleTap,
                          QWidget* parent = nullptr);
    bool tapPending() const { return tap_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<Argb> colour_;
    std::function<void()> onTap_;
    std::function<void()> onDoubleTap_;
    QTimer tap_;
    bool ignoreRelease_ = false;
};

// One order line: group mark, number, drug, delete and "Detail".
class PrescriptionDrugListTile : public QWidget {
    Q_OBJECT
public:
    PrescriptionDrugListTile(PrescriptionOrderDialogProvider& holder, int position, QWidget* parent = nullptr);
    PrescriptionGroupMark* groupMark() const { return mark_; }
    DrugListTile* drugTile() const { return tile_; }
    QAbstractButton* detailButton() const { return detail_; }
    AppIconButton* deleteButton() const { return delete_; }
    // Opens the dosing dialog and stores its answer.
    QCoro::Task<void> openDetail();

private:
    QPointer<PrescriptionOrderDialogProvider> holder_;
    int position_;
    PrescriptionGroupMark* mark_ = nullptr;
    DrugListTile* tile_ = nullptr;
    QAbstractButton* detail_ = nullptr;
    AppIconButton* delete_ = nullptr;
};

// The template library and "Save_as_template".
class RenderPrescriptionLibrary : public QWidget {
    Q_OBJECT
public:
    RenderPrescriptionLibrary(PrescriptionOrderDialogProvider& holder, QWidget* parent = nullptr);
    AppDropdown* dropdown() const { return dropdown_; }
    AppOutlinedButton* saveAsTemplate() const { return saveAs_; }
    void render();
    // Checks the lines, then asks the title and description.
    QCoro::Task<void> askTemplate();

private:
    QPointer<PrescriptionOrderDialogProvider> holder_;
    QPointer<AppDropdown> dropdown_;
    AppOutlinedButton* saveAs_ = nullptr;
    QString shownLibrary_;
};

// The drugs of the search, one row each.
class DrugListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { nameRole = Qt::UserRole + 1, tradeNameRole, routeRole, typeRole, hasLineRole, stockShortRole };
    explicit DrugListModel(PrescriptionOrderDialogProvider& holder, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void reload();

private:
    QPointer<PrescriptionOrderDialogProvider> holder_;
};

// Paints a search row as its DrugListTile with the plus button.
class DrugListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class PrescriptionOrderDialog : public DivavEduvAlertDialog, public PrescriptionOrderView {
    Q_OBJECT
public:
    struct Inputs {
        std::function<void()> onSaved;
        QString patientId;
        QString visitId;
        DialogType type = DialogType::create;
        std::optional<Prescription> prescription;
        std::optional<QString> baseType;
        std::optional<QString> admissionId;
    };
    PrescriptionOrderDialog(QWidget* parent, Inputs inputs);

    PrescriptionOrderDialogProvider& holder() const { return *holder_; }
    QLineEdit* searchField() const { return search_; }
    QListView* drugList() const { return list_; }
    DrugListModel* drugModel() const { return model_; }
    QWidget* loadingMark() const { return loading_; }
    QLabel* selectedTitle() const { return selectedTitle_; }
    std::vector<PrescriptionDrugListTile*> lineTiles() const;
    RenderPrescriptionLibrary* library() const { return library_; }
    QAbstractButton* cancelButton() const { return cancel_; }
    QAbstractButton* saveButton() const { return save_; }

    void closeWithResult(bool result) override;

private:
    QWidget* buildDrugsCard(QWidget* parent);
    QWidget* buildSelectedCard(QWidget* parent);
    void render();

    PrescriptionOrderDialogProvider* holder_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    DrugListModel* model_ = nullptr;
    QWidget* loading_ = nullptr;
    QLabel* selectedTitle_ = nullptr;
    QScrollArea* lines_ = nullptr;
    QPointer<QWidget> linesBox_;
    RenderPrescriptionLibrary* library_ = nullptr;
    QAbstractButton* cancel_ = nullptr;
    QAbstractButton* save_ = nullptr;
};

// The registry's opener "PrescriptionOrderDialog": arguments {"patientId", "visitId",
// "dialogType" ("create", "edit" or "view"), "prescription" (its JSON), "baseType",
// "admissionId"}; answers true when the prescription was saved.
void registerPrescriptionOrderDialog(DialogRegistry& dialogs);

} // namespace his
