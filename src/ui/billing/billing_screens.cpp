/*
 * Fills the screen registry with the billing area's pages, each under its own Screen value. Pages
 * that need nothing from the route go in through addPlain by type alone. Pages that need an id, a
 * patient or a visit go in through addRouted, with a lambda that unpacks the typed route arguments
 * into constructor arguments. Each lambda makes its widget with new and hands the parent on, so
 * the Qt parent owns the page.
 */
#include "ui/billing/billing_screens.h"

#include "core/app/route_args.h"
#include "ui/billing/billing_sample_screens.h"
#include "ui/billing/ebarimt_list_screen.h"
#include "ui/billing/erp_move_list_screen.h"
#include "ui/billing/emd_patient_list.h"
#include "ui/billing/order_detail_list_screen.h"
#include "ui/billing/patient_payment_paid_lists.h"
#include "ui/billing/payment_invoice_list.h"
#include "ui/billing/payment_dashboard_screen.h"
#include "ui/billing/payment_main.h"
#include "ui/billing/payment_order_detail_screen.h"
#include "ui/billing/payment_order_paid_list.h"
#include "ui/billing/product_sale_screen.h"
#include "ui/billing/refund_request_detail_screen.h"
#include "ui/billing/refund_requests_screen.h"
#include "core/app/screen_names.h"
#include "ui/frame/screen_registry.h"

namespace his {

void registerBillingScreens(ScreenRegistry& screens) {
    screens.addRouted<BillingDetailsArgs>(Screen::PaymentMain, [](const BillingDetailsArgs& args, QWidget* parent) {
        return new PaymentMain(args.id, args.patientId, args.visitId, args.paymentType, parent);
    });
    screens.addPlain<PaymentDashboardScreen>(Screen::PaymentDashboard);
    screens.addPlain<EBarimtListScreen>(Screen::EBarimtListScreen);
    screens.addRouted<InvoiceListArgs>(Screen::InvoiceListScreen, [](const InvoiceListArgs& args, QWidget* parent) {
        // The route holds optional QString values and the list wants optional std::string. An
        // absent value stays absent and does not become an empty string, so the list can still
        // tell "no patient" from a blank one.
        const auto text = [](const std::optional<QString>& value) {
            return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
        };
        // A route without an id opens the list with 0, while an id of 25 arrives as 25. The
        // hospital lookup is the one the ERP move list screen provides.
        return new InvoiceListScreen(args.id.value_or(0), text(args.patientId), text(args.visitId),
                                     ErpMoveListScreen::hospitalLookup(), parent);
    });
    screens.addPlain<CreditNotesScreen>(Screen::CreditNotesScreen);
    screens.addPlain<OrderDetailListScreen>(Screen::OrderDetailListScreen);
    // The id goes to the page unchanged, with no default put in its place here.
    screens.addRouted<RecordIdArgs>(Screen::PaymentOrderDetailScreen, [](const RecordIdArgs& args, QWidget* parent) {
        return new PaymentOrderDetailScreen(args.id, parent);
    });
    screens.addPlain<EMdPatientList>(Screen::EMdPatientList);
    screens.addPlain<PaymentOrderPaidList>(Screen::PaymentOrderPaidList);
    screens.addPlain<PatientPaymentPaidLists>(Screen::PatientPaymentPaidLists);
    screens.addPlain<ProductSaleScreen>(Screen::ProductSaleScreen);
    screens.addPlain<PaymentScreen>(Screen::PaymentScreen);
    screens.addPlain<BillingPaymentDetailUserScreen>(Screen::BillingPaymentDetailUserScreen);
    screens.addPlain<RefundRequestsScreen>(Screen::RefundRequestsScreen);
    screens.addPlain<PaymentInvoiceList>(Screen::PaymentInvoiceList);
    screens.addRouted<RecordIdArgs>(Screen::RefundRequestDetailScreen, [](const RecordIdArgs& args, QWidget* parent) {
        return new RefundRequestDetailScreen(args.id, parent);
    });
}

} // namespace his
