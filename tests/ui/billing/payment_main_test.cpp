// The payment desk page over the stub: nothing until the invoice is read, the header's texts,
// the payments made, the services table and the chatter of the invoice.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>

#include "core/app/screen_names.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/billing/billing_header.h"
#include "ui/billing/payment_main.h"
#include "ui/common/app_loading.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/common/table/status_card.h"
#include "ui/erp/odoo_chatter.h"
#include "ui/theme/theme.h"
#include "ui/frame/screen_registry.h"
#include "ui/screens.h"
#include "support/chatter_relay.h"
#include "support/recording_notifier.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// The arguments are pasted in as raw JSON, so a text must bring its own quotes: R"("paid")" gives
// "payment_state":"paid". Payments are either false or an object with a "content" list. The total
// stays at 100000, and "state" stays "posted" whatever payment state is passed.
std::string invoice(const char* state, const char* residual, const char* payments) {
    return std::string(R"([{"id":77,"name":"INV/2024/0077","state":"posted","payment_state":)") + state +
           R"(,"amount_total":100000,"amount_residual":)" + residual +
           R"(,"invoice_line_ids":[101,102],"message_ids":[990],"message_follower_ids":[301],)"
           R"("invoice_payments_widget":)" + payments + "}]";
}

} // namespace HIS_LOCAL

// Each test supplies its own "account.move" answer through the relay before mounting a page; the
// fixture covers the other reads.
class PaymentMainTest : public test::ServerFixture {
protected:
    // The base class runs first because the relay is built on its stub. The answers are in place
    // before any page exists, as a page may start reading as soon as it is mounted.
    void SetUp() override {
        ServerFixture::SetUp();
        relay = std::make_unique<test::ChatterRelay>(*stub);
        relay->answer("account.move.line", "read", R"([
            {"id":101,"product_id":[5,"X-ray chest"],"quantity":1,"price_unit":60000,"price_total":60000,
             "create_date":"2024-03-05 02:00:00"},
            {"id":102,"product_id":[6,"Blood test"],"quantity":2,"price_unit":20000,"price_total":40000,
             "create_date":"2024-03-05 02:10:00"}])");
        relay->records("mail.message", "[]");
        relay->records("mail.followers", "[]");
        relay->records("mail.tracking.value", "[]");
        relay->records("account.journal", "[]");
        stub->on("POST", "/odoo/idmap/get-his-ids", StubReply::json(R"({"orderDetails":{"101":"od-1"}})"));
        stub->on("GET", "/main/patient/p1",
                 StubReply::json(R"({"id":"p1","code":"PC-0001","name":[{"firstName":"Bat","lastName":"Dorj"}]})"));
        // By default there is no claim line. A test that needs one registers another answer for
        // the same path before it loads the page.
        stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"message":"none"})", 404));
        window = std::make_unique<QMainWindow>();
        window->resize(1300, 900);
        window->show();
    }
    // The window owns the mounted page, so dropping it destroys the page while the stub and relay
    // are still there.
    void TearDown() override {
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }

    // setCentralWidget() hands the page to the window and schedules the page mounted before it for
    // deletion. A pointer from an earlier mount() must therefore not be used after the next one.
    PaymentMain* mount(std::int64_t id = 77) {
        auto* page = new PaymentMain(id, QStringLiteral("p1"), QStringLiteral("v1"), QStringLiteral("inbound"), window.get());
        window->setCentralWidget(page);
        return page;
    }
    // Mounted, with the invoice, its lines, the patient and, when asked, the claim line read.
    PaymentMain* loaded(bool claim = false) {
        PaymentMain* page = mount();
        // EXPECT is used because ASSERT can only stand in a function returning void. On a timeout
        // the page is still returned and the test goes on with a recorded failure.
        EXPECT_TRUE(test::waitFor([&] {
            return page->desk().patient() && !page->desk().orderDetailIds().empty() &&
                   (!claim || page->desk().emdDiagnosis());
        }));
        EXPECT_TRUE(waitForReplies());
        test::settle();
        return page;
    }
    // Collects the labels sharing one object name. Callers compare the whole list, so a missing,
    // extra or reordered row fails.
    static QStringList texts(QWidget* parent, const char* name) {
        QStringList out;
        for (auto* label : parent->findChildren<QLabel*>(QString::fromLatin1(name))) out << label->text();
        return out;
    }

    // gtest builds a new fixture for each test, so the entries start empty and a test can check
    // their exact number.
    test::RecordingNotifier toasts;
    std::unique_ptr<test::ChatterRelay> relay;
    std::unique_ptr<QMainWindow> window;
};

TEST_F(PaymentMainTest, TheHeaderShowsWhoPaysAndWhatIsLeftWithoutAClaimLine) {
    relay->answer("account.move", "read", HIS_LOCAL::invoice(R"("not_paid")", "12500.4", "false"));
    PaymentMain* page = loaded();
    BillingHeader* header = page->screen()->header();
    ASSERT_NE(header, nullptr);
    // The label is looked up by the upper-case status and the colour by the lower-case one. Both
    // lookups are dereferenced, so each table must hold its key.
    EXPECT_EQ(header->statusChip()->text(), *statusMap().label("NOT_PAID"));
    EXPECT_EQ(header->statusChip()->color(), QColor::fromRgba(*invoicePaymentColorMap().find("not_paid")));
    EXPECT_EQ(header->patientCode()->value()->text(), "PC-0001");
    // Without this check, two empty names would make the next comparison pass.
    EXPECT_FALSE(header->fullName()->value()->text().isEmpty());
    EXPECT_EQ(header->fullName()->value()->text(), QString::fromStdString(page->desk().patient()->fullName()));
    EXPECT_EQ(header->total()->value()->text(), "100,000₮");
    EXPECT_EQ(header->emdShare()->value()->text(), "0₮");
    EXPECT_EQ(header->payAmount()->value()->text(), "12,500₮");
    EXPECT_EQ(header->payAmount()->label()->text(), translate("Pay_amount"));
    EXPECT_EQ(header->invoiceNumber()->value()->text(), "INV/2024/0077");
    // The invoice number is the last line shown.
    EXPECT_FALSE(header->emdServiceNumber()->isVisible());
    EXPECT_TRUE(header->invoiceNumber()->isVisible());

    // The lines table and the chatter of the invoice.
    AppTable* table = page->screen()->services()->table();
    // A wrong row count stops the test here, before the cells are read by position.
    ASSERT_EQ(table->model().rowCount(), 2);
    EXPECT_EQ(table->model().index(1, 2).data().toString(), "Blood test");
    EXPECT_EQ(table->model().index(1, 4).data().toString(), "20,000₮");
    ASSERT_NE(page->screen()->chatter(), nullptr);
    EXPECT_EQ(page->screen()->chatter()->state().resModel(), "account.move");
    EXPECT_EQ(page->screen()->chatter()->state().resId(), 77);
    EXPECT_EQ(page->screen()->chatter()->state().followerIds(), std::vector<std::int64_t>{301});
    // No payments: no "Paid_info" card.
    EXPECT_FALSE(page->screen()->paidInfo()->isVisible());
}

// The claim's discount comes off the residual: 70000 left minus 30000 covered gives 40,000₮ to
// pay. The payments object has an empty "content", which must hide the paid card just as false
// does.
TEST_F(PaymentMainTest, TheClaimLineAddsItsServiceNumberMarkedClosedOnlyWhenComplete) {
    relay->answer("account.move", "read", HIS_LOCAL::invoice(R"("partial")", "70000", R"({"content":[]})"));
    // The label of an open claim keeps a trailing space where the closed mark would follow, and
    // the comparison is exact.
    const struct {
        bool complete;
        QString label;
    } cases[] = {
        {false, translate("Emd_service_number") + " "},
        {true, translate("Emd_service_number") + " (Хаагдсан)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.complete);
        // Registered before the page is loaded, so that this page reads the claim of its own case.
        stub->on("GET", "/emd/emdDiagnosis/v1",
                 StubReply::json(std::string(R"({"id":"c1","discountAmount":30000,"parentServiceNumber":"S-0042","isComplete":)") +
                                 (c.complete ? "true" : "false") + "}"));
        // Passing true makes the helper wait for the claim as well; otherwise the header could be
        // read before the share is known.
        PaymentMain* page = loaded(true);
        BillingHeader* header = page->screen()->header();
        EXPECT_EQ(header->emdShare()->value()->text(), "30,000₮");
        EXPECT_EQ(header->payAmount()->value()->text(), "40,000₮");
        ASSERT_TRUE(header->emdServiceNumber()->isVisible());
        EXPECT_EQ(header->emdServiceNumber()->label()->text(), c.label);
        EXPECT_EQ(header->emdServiceNumber()->value()->text(), "S-0042");
        EXPECT_FALSE(page->screen()->paidInfo()->isVisible());
    }
    // Closing the insurance service marks the line at once.
    stub->on("GET", "/emd/emdDiagnosis/v1",
             StubReply::json(R"({"id":"c1","discountAmount":30000,"parentServiceNumber":"S-0042","isComplete":false})"));
    // A fresh page with an open claim is needed, because the last one of the loop was already
    // complete.
    PaymentMain* page = loaded(true);
    // The label is read right after this call with no waiting, so the header has to change within
    // the call itself.
    page->desk().completedEmd();
    EXPECT_EQ(page->screen()->header()->emdServiceNumber()->label()->text(), cases[1].label);
}

// Rows must come in the order of the invoice's payments. Amounts are shown without decimals and a
// half goes up, so 70000.5 becomes 70,001₮.
TEST_F(PaymentMainTest, PaidInfoListsEachPaymentOfTheInvoice) {
    relay->answer("account.move", "read",
                  HIS_LOCAL::invoice(R"("paid")", "0", R"({"content":[
                      {"date":"2024-03-05","amount":30000,"journal_name":"EMD","payment_method_name":"Manual"},
                      {"date":"2024-03-06","amount":70000.5,"journal_name":"Cash","payment_method_name":"Manual"}]})"));
    // The path carries the invoice id 77. Without this answer the wait for the receipt at the end
    // of the test could not succeed.
    stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"id":"e1","invoiceId":77})"));
    PaymentMain* page = loaded();
    PaidInfo* paid = page->screen()->paidInfo();
    ASSERT_TRUE(paid->isVisible());
    // Stops here on a wrong count, before the texts of the rows are compared.
    ASSERT_EQ(paid->rows().size(), 2u);
    EXPECT_EQ(texts(paid, "paidInfoDate"),
              (QStringList{translate("Paid_on") + "   2024-03-05", translate("Paid_on") + "   2024-03-06"}));
    EXPECT_EQ(texts(paid, "paidInfoAmount"), (QStringList{"30,000₮", "70,001₮"}));
    EXPECT_EQ(texts(paid, "paidInfoJournal"), (QStringList{"(EMD - Manual)", "(Cash - Manual)"}));
    EXPECT_TRUE(paid->findChild<QLabel*>("paidInfoJournal")->font().italic());
    ASSERT_TRUE(test::waitFor([&] { return page->desk().ebarimt().has_value(); }));
}

// The payments card is the narrow column of the page: however narrow it gets (here squeezed to
// its least), each row's date and amount keep a gap, in both languages.
TEST_F(PaymentMainTest, APaymentsDateAndAmountKeepAGapInTheNarrowCard) {
    // Replaces the 1300 width given in SetUp, before any page is mounted, so each page is laid out
    // narrow from the start.
    window->resize(640, 800);
    relay->answer("account.move", "read",
                  HIS_LOCAL::invoice(R"("paid")", "0", R"({"content":[
                      {"date":"2026-12-28","amount":40000,"journal_name":"Бэлэн","payment_method_name":"Manual"}]})"));
    stub->on("GET", "/billing/ebarimt/77/invoice", StubReply::json(R"({"id":"e1","invoiceId":77})"));
    for (const char* language : {"en", "mn"}) {
        SCOPED_TRACE(language);
        // The language is set before the page is built, so its labels are created in that
        // language.
        Translator::instance().setLanguage(QString::fromLatin1(language));
        PaymentMain* page = loaded();
        ASSERT_TRUE(test::waitFor([&] { return page->desk().ebarimt().has_value(); }));
        // Lets the layout finish after the receipt has arrived; the positions measured below
        // depend on it.
        test::settle();
        PaidInfo* paid = page->screen()->paidInfo();
        ASSERT_TRUE(paid->isVisible());
        auto* date = paid->findChild<QLabel*>("paidInfoDate");
        auto* amount = paid->findChild<QLabel*>("paidInfoAmount");
        ASSERT_NE(date, nullptr);
        ASSERT_NE(amount, nullptr);
        EXPECT_EQ(date->text(), translate("Paid_on") + "   2026-12-28");
        // QRect::right() is the last pixel inside the label, hence the extra 1: a date ending at
        // pixel 99 and an amount starting at 108 leave 8 free pixels. Geometry is relative to the
        // parent, so this holds only while both labels share one.
        EXPECT_GE(amount->geometry().left() - date->geometry().right() - 1, theme::current().space.sm)
            << date->geometry().right() << " " << amount->geometry().left();
        // Pictures are written only when the variable is set, so a plain run leaves no files
        // behind.
        if (qEnvironmentVariableIsSet("HIS_PICTURES"))
            paid->grab().save(QStringLiteral("/tmp/slips/paid_info_%1.png").arg(QString::fromLatin1(language)));
    }
    // The translator is one shared instance, so the language would otherwise carry over into the
    // tests that follow.
    Translator::instance().setLanguage(QStringLiteral("en"));
}

// No "account.move" answer is registered and the id is 0, so the invoice cannot be read, while the
// patient still can.
TEST_F(PaymentMainTest, AnInvoiceThatCannotBeReadLeavesThePageSayingSo) {
    PaymentMain* page = mount(0);
    // Checked before anything is awaited: a null pointer here means loading is not mistaken for
    // failure.
    EXPECT_EQ(page->screen()->missing(), nullptr) << "nothing is said while the invoice loads";
    // The invoice will not arrive, so the patient serves as the sign that the page has been
    // reading. Waiting for the replies then covers the failed read too.
    ASSERT_TRUE(test::waitFor([&] { return page->desk().patient().has_value(); }));
    ASSERT_TRUE(waitForReplies());
    test::settle();
    EXPECT_EQ(page->screen()->header(), nullptr);
    EXPECT_EQ(page->screen()->chatter(), nullptr);
    EXPECT_TRUE(page->desk().invoiceMissing());
    AppNotfound* missing = page->screen()->missing();
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isVisible());
    EXPECT_EQ(missing->title(), "The invoice could not be loaded");
    // The failure must be reported once, not once per read that depends on the invoice.
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
}

// Builds the page through the registry rather than mount(), to check that the route's arguments
// reach the desk.
TEST_F(PaymentMainTest, TheRouteBuildsTheDeskOfItsInvoice) {
    relay->answer("account.move", "read", HIS_LOCAL::invoice(R"("not_paid")", "100000", "false"));
    // Must come before create(), which can only build screens the registry knows.
    registerScreens();
    PageSpec spec;
    spec.screen = Screen::PaymentMain;
    // The arguments pass through their written form, so the checks on 77 and "p1" below cover both
    // writing and reading them. The empty last value must come out as no payment type.
    spec.args = writeRouteArgs(BillingDetailsArgs{77, QStringLiteral("p1"), QStringLiteral("v1"), std::nullopt});
    // The cast gives null if the registry builds another kind of widget, and the next line stops
    // the test then.
    auto* page = qobject_cast<PaymentMain*>(ScreenRegistry::instance().create(spec, RouterState{}, window.get()));
    ASSERT_NE(page, nullptr);
    // Gives the page to the window, so TearDown destroys it like one made by mount().
    window->setCentralWidget(page);
    EXPECT_EQ(page->desk().id(), 77);
    EXPECT_EQ(page->desk().patientId(), "p1");
    EXPECT_FALSE(page->desk().paymentType());
    ASSERT_TRUE(test::waitFor([&] { return page->screen()->header() != nullptr; }));
    ASSERT_TRUE(waitForReplies());
}

} // namespace
} // namespace his
