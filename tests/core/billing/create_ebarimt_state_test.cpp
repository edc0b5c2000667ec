// The e-receipt panel's state over the stub: the buyer look-up and the checks before it, the
// receipt issued with what crossed the wire, a refused issue, a second press while one runs, the
// buyer type change and the switch of an insured desk.
#include <atomic>
#include <memory>

#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/billing/create_ebarimt_state.h"
#include "core/billing/payment_order_provider.h"
#include "core/store/translator.h"
#include "support/delayed_replies.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace create_ebarimt_state_test {

using namespace his;
using test::StubReply;

constexpr const char* kReceipt = R"({"id":"e1","ddtd":"0001","lottery":"L42","qrData":"123","invoiceId":77})";

class CreateEbarimtStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        desk = std::make_unique<PaymentOrderProvider>("v1", 77, "p1", "inbound");
        state = std::make_unique<CreateEbarimtState>(*desk, [this](EBarimt receipt) { printed.push_back(receipt); });
    }
    void TearDown() override {
        state.reset();
        desk.reset();
        ServerFixture::TearDown();
    }
    void chooseCompany(const QString& number) {
        state->onChangedIsEBarimt(true);
        state->onChangedVatType(CreateEbarimtState::kCompany);
        state->setRegNo(number);
    }
    std::vector<std::string> lookedUp() const {
        std::vector<std::string> paths;
        for (const auto& request : stub->requests())
            if (request.path.rfind("/billing/ebarimt/info/", 0) == 0) paths.push_back(request.path);
        return paths;
    }

    test::RecordingNotifier toasts;
    test::RecordingPopupPort popups;
    std::unique_ptr<PaymentOrderProvider> desk;
    std::unique_ptr<CreateEbarimtState> state;
    std::vector<EBarimt> printed;
};

TEST_F(CreateEbarimtStateTest, TheLookUpFillsTheNameOrShowsWhyNot) {
    stub->on("GET", "/billing/ebarimt/info/1234567", StubReply::json(R"({"name":"ACME"})"));
    chooseCompany(QStringLiteral("1234567"));
    QCoro::waitFor(state->getMerchantInfo());
    EXPECT_EQ(state->merchantName(), "ACME");
    EXPECT_TRUE(popups.shown.empty());

    // Letters of any alphabet are register letters; the number goes in as one path segment.
    stub->on("GET", "/billing/ebarimt/info/УБ99010112", StubReply::json(R"({"message":"Not found"})", 404));
    state->setRegNo(QStringLiteral(" УБ99010112 "));
    QCoro::waitFor(state->getMerchantInfo());
    EXPECT_EQ(state->merchantName(), "");
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Not found");

    // Nothing goes out for an empty number or one that cannot be one.
    state->setRegNo(QString());
    QCoro::waitFor(state->getMerchantInfo());
    ASSERT_EQ(popups.shown.size(), 2u);
    EXPECT_EQ(popups.shown[1].text, QStringLiteral("Байгууллагын РД хоосон байна."));
    for (const char* typed : {"12/34", "../5012345", "50 12", "123?x=1"}) {
        state->setRegNo(QString::fromUtf8(typed));
        QCoro::waitFor(state->getMerchantInfo());
        EXPECT_TRUE(CreateEbarimtState::regNoCheck(QString::fromUtf8(typed))) << typed;
    }
    EXPECT_EQ(lookedUp(), (std::vector<std::string>{"/billing/ebarimt/info/1234567", "/billing/ebarimt/info/УБ99010112"}));
    EXPECT_EQ(popups.shown.size(), 2u);
}

TEST_F(CreateEbarimtStateTest, AnIssuedReceiptGoesOnTheDeskAndIsPrintedOnce) {
    stub->on("POST", "/billing/ebarimt/create", StubReply::json(kReceipt));
    chooseCompany(QStringLiteral("1234567"));
    EXPECT_TRUE(state->visible());
    EXPECT_TRUE(QCoro::waitFor(state->createEbarimt()));
    const auto sent = stub->requestsTo("POST", "/billing/ebarimt/create");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, R"({"invoiceId":77,"merchantRegno":"1234567"})");
    ASSERT_TRUE(desk->ebarimt());
    EXPECT_EQ(desk->ebarimt()->ddtd, "0001");
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].id, "e1");
    EXPECT_FALSE(state->visible());
    EXPECT_FALSE(state->isLoading());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "success");
    EXPECT_EQ(toasts.entries[0].description, translate("Success"));
}

TEST_F(CreateEbarimtStateTest, APersonsReceiptSendsAnEmptyRegisterNumber) {
    stub->on("POST", "/billing/ebarimt/create", StubReply::json(kReceipt));
    chooseCompany(QStringLiteral("1234567"));
    state->onChangedVatType(CreateEbarimtState::kPerson);
    EXPECT_EQ(state->regNo(), "");
    EXPECT_EQ(state->merchantName(), "");
    EXPECT_TRUE(QCoro::waitFor(state->createEbarimt()));
    EXPECT_EQ(stub->requestsTo("POST", "/billing/ebarimt/create").at(0).body, R"({"invoiceId":77,"merchantRegno":""})");
}

TEST_F(CreateEbarimtStateTest, ARefusedIssueKeepsThePanelForAnotherTry) {
    stub->on("POST", "/billing/ebarimt/create", StubReply::json(R"({"message":"E1"})", 400));
    chooseCompany(QStringLiteral("1234567"));
    EXPECT_FALSE(QCoro::waitFor(state->createEbarimt()));
    EXPECT_FALSE(desk->ebarimt());
    EXPECT_TRUE(printed.empty());
    EXPECT_TRUE(state->visible());
    EXPECT_FALSE(state->isLoading());
    ASSERT_EQ(toasts.entries.size(), 1u);
    EXPECT_EQ(toasts.entries[0].kind, "error");
    EXPECT_EQ(toasts.entries[0].description, "E1");

    // A success without a receipt is no receipt.
    stub->on("POST", "/billing/ebarimt/create", StubReply::json("null"));
    EXPECT_FALSE(QCoro::waitFor(state->createEbarimt()));
    EXPECT_FALSE(desk->ebarimt());

    // A number that cannot be one is not sent.
    state->setRegNo(QStringLiteral("12/34"));
    EXPECT_FALSE(QCoro::waitFor(state->createEbarimt()));
    EXPECT_EQ(stub->requestsTo("POST", "/billing/ebarimt/create").size(), 2u);
    EXPECT_EQ(toasts.entries.back().description, translate("Register_number_letters_digits_only"));
}

TEST_F(CreateEbarimtStateTest, ASecondPressWhileOneIsIssuedSendsNothing) {
    const auto calls = std::make_shared<std::atomic<int>>(0);
    stub->on("POST", "/billing/ebarimt/create", test::slowFirstReply(kReceipt, kReceipt, calls));
    auto first = state->createEbarimt();
    EXPECT_TRUE(state->isLoading());
    EXPECT_FALSE(QCoro::waitFor(state->createEbarimt()));
    EXPECT_TRUE(QCoro::waitFor(std::move(first)));
    EXPECT_EQ(calls->load(), 1);
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(CreateEbarimtStateTest, AnInsuredDeskKeepsTheSwitchOn) {
    stub->on("GET", "/emd/emdDiagnosis/v1", StubReply::json(R"({"id":"c1","totalAmount":100,"discountAmount":30})"));
    std::vector<bool> reported;
    QObject::connect(state.get(), &CreateEbarimtState::switched, [&](bool value) { reported.push_back(value); });
    state->onChangedIsEBarimt(true);
    state->onChangedIsEBarimt(false);
    EXPECT_FALSE(state->isEBarimt());
    QCoro::waitFor(desk->fetchDiagnosis());
    ASSERT_TRUE(desk->emdDiagnosis());
    EXPECT_TRUE(state->isEBarimt());
    EXPECT_TRUE(state->switchLocked());
    state->onChangedIsEBarimt(false);
    EXPECT_TRUE(state->isEBarimt());
    // Only the cashier's own turns were reported.
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
}

} // namespace create_ebarimt_state_test
