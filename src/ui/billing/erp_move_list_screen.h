#pragma once

// The cashier's lists of ERP moves: the period chooser, a back button when the list was opened
// for one sale order, and the grid of the moves; a double click opens the move's payment desk.
// InvoiceListScreen lists customer invoices ("/invoice-list"), CreditNotesScreen credit notes
// ("/credit-notes").

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QString>
#include <QWidget>

#include "core/app/table/table_meta.h"
#include "core/billing/erp_move_list_provider.h"

namespace his {

class AppIconButton;
class AppLoading;
class AppSimpleCalendar;
class AppTable;

class ErpMoveListScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 34;
    static constexpr int kGridHeight = 650;

    ~ErpMoveListScreen() override;

    ErpMoveListProvider& holder() { return *holder_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    // Only on a list of one sale order's invoices.
    AppIconButton* backButton() const { return back_; }
    AppLoading* loading() const { return loading_; }

    // The hospital's look-up of a move's patient and visit.
    static MovePatientLookup hospitalLookup();

protected:
    // name: the prefix of the screen's object names.
    ErpMoveListScreen(std::unique_ptr<ErpMoveListProvider> holder, TableColumns columns, bool backButton,
                      const QString& name, QWidget* parent);

private:
    std::shared_ptr<AppTableMeta> tableMeta(TableColumns columns);
    void render();

    std::unique_ptr<ErpMoveListProvider> holder_;
    std::shared_ptr<AppTableMeta> meta_;
    QWidget* content_ = nullptr;
    AppLoading* loading_ = nullptr;
    AppSimpleCalendar* calendar_ = nullptr;
    AppIconButton* back_ = nullptr;
    AppTable* table_ = nullptr;
};

class InvoiceListScreen : public ErpMoveListScreen {
    Q_OBJECT
public:
    static TableColumns columns();

    // saleOrderId 0: the invoices of the period; else that sale order's invoices and a back button.
    InvoiceListScreen(std::int64_t saleOrderId, std::optional<std::string> patientId,
                      std::optional<std::string> visitId, MovePatientLookup lookup = hospitalLookup(),
                      QWidget* parent = nullptr);
};

class CreditNotesScreen : public ErpMoveListScreen {
    Q_OBJECT
public:
    static TableColumns columns();

    explicit CreditNotesScreen(QWidget* parent = nullptr);
    CreditNotesScreen(MovePatientLookup lookup, QWidget* parent);
};

} // namespace his
