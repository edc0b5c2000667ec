#pragma once

// The cashier's lists of ERP moves: customer invoices ("/invoice-list") and credit notes
// ("/credit-notes"). Both page through account.move over a chosen period with the grid's header
// search, attach each move's product lines once per page, and open the payment desk of the move
// double clicked. A later period, page or search always wins over a slower earlier reply.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>

#include "core/base/base_filter.h"
#include "core/base/date_time.h"
#include "core/base/odoo_filter.h"
#include "core/erp/odoo_records.h"
#include "core/net/load_slot.h"

namespace his {

// The hospital patient and visit of an ERP move; both none when not found.
struct MovePatientVisit {
    std::optional<std::string> patientId;
    std::optional<std::string> visitId;
};
// Finds the patient and visit of a move; the screen binds in the hospital's look-up.
using MovePatientLookup = std::function<QCoro::Task<MovePatientVisit>(AccountMove move)>;

// What tells one list of moves from the other.
struct ErpMoveListKind {
    std::string moveType;     // "out_invoice", "out_refund"
    std::string periodField;  // the ERP field the period bounds
    bool periodIsDateTime = false;  // bounds with the day's first and last second
    std::vector<std::string> fields;
    std::string paymentType;  // the desk's direction: "inbound", "outbound"
    bool titleIsRef = false;  // the desk's tab titled by the move's ref, else by its name
};

class ErpMoveListProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 16;

    const ErpMoveListKind& kind() const { return kind_; }
    bool isLoading() const { return loading_; }
    const std::vector<AccountMove>& moves() const { return moves_; }
    int page() const { return page_; }
    int pageSize() const { return pageSize_; }
    int totalCount() const { return totalCount_; }
    int totalPage() const { return totalPage_; }
    const DateTime& startDate() const { return startDate_; }
    const DateTime& endDate() const { return endDate_; }
    // The patient and visit the list was opened for; none opens the desk after a look-up.
    const std::optional<std::string>& patientId() const { return patientId_; }
    const std::optional<std::string>& visitId() const { return visitId_; }

    void onChangePage(int page);
    void onChangeItemsPerPage(int size);
    // The first group of the grid's header search, sent as ERP conditions from page 0.
    void onChangeFilter(const BaseFilter& filter);
    void onChangeDateValue(const DateTime& start, const DateTime& end);

    // Opens the payment desk of the move in a new tab; without a known patient nothing opens.
    QCoro::Task<void> navigateToPaymentScreen(AccountMove move);
    // "/billing/billing_details?id=…&patientId=…&visitId=…&baseType=&paymentType=…", a missing
    // id written as null.
    static std::string billingDetailsPath(const AccountMove& move, const MovePatientVisit& who,
                                          const std::string& paymentType);
    // The ERP conditions of the grid's header search: [key, ERP operator, value] of each term of
    // its first group.
    static std::vector<BaseFilterOdooMapRequest> headerConditions(const BaseFilter& filter);
    // The search of the period for the page asked, with the extra conditions after the period.
    BaseOdooFilter searchFilter(const std::vector<BaseFilterOdooMapRequest>& conditions) const;
    // Gives each move the lines of a read that its invoice_line_ids name (a line named by two
    // moves goes to the first); a move none of whose lines came keeps its own. Each move takes
    // its lines afresh, so a line never shows twice.
    static void attachLines(std::vector<AccountMove>& moves, std::vector<AccountMoveLine> lines);

signals:
    void changed();

protected:
    ErpMoveListProvider(ErpMoveListKind kind, MovePatientLookup lookup, std::optional<std::string> patientId,
                        std::optional<std::string> visitId, QObject* parent);

    // The search of the period at the current page.
    QCoro::Task<void> searchInvoices(std::vector<BaseFilterOdooMapRequest> conditions);
    // Shows the moves read and starts reading their lines.
    void showMoves(std::vector<AccountMove> moves);
    void finishLoad();
    LoadSlot& listSlot() { return listSlot_; }

private:
    QCoro::Task<void> getInvoiceLines(std::vector<std::int64_t> lineIds);

    ErpMoveListKind kind_;
    MovePatientLookup lookup_;
    std::optional<std::string> patientId_;
    std::optional<std::string> visitId_;
    bool loading_ = true;
    std::vector<AccountMove> moves_;
    int totalCount_ = 0;
    int totalPage_ = 0;
    int page_ = 0;
    int pageSize_ = kPageSize;
    DateTime startDate_;
    DateTime endDate_;
    LoadSlot listSlot_{this};
    LoadSlot linesSlot_{this};
};

// Customer invoices of the period, or those of one sale order when opened from reception.
class InvoiceListProvider : public ErpMoveListProvider {
    Q_OBJECT
public:
    static ErpMoveListKind listKind();

    // Reads the sale order's invoices when saleOrderId is not 0, else searches today's invoices.
    InvoiceListProvider(std::optional<std::string> visitId, std::int64_t saleOrderId,
                        std::optional<std::string> patientId, MovePatientLookup lookup, QObject* parent = nullptr);

    std::int64_t saleOrderId() const { return saleOrderId_; }
    const std::vector<std::int64_t>& saleOrderInvoiceIds() const { return saleOrderInvoiceIds_; }

private:
    QCoro::Task<void> getSaleOrder();

    std::int64_t saleOrderId_ = 0;
    std::vector<std::int64_t> saleOrderInvoiceIds_;
};

// Credit notes created in the period.
class CreditNotesProvider : public ErpMoveListProvider {
    Q_OBJECT
public:
    static ErpMoveListKind listKind();

    explicit CreditNotesProvider(MovePatientLookup lookup, QObject* parent = nullptr);
};

} // namespace his
