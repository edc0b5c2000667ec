// The stay dialogs opened by name over the stub: the insurance history with the arguments its two
// openers send, the ward transfer's facts and current ward, and the extension's date rule.
#include <optional>
#include <string>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/inpatient_dialogs.h"
#include "core/app/dialogs/orders_dialogs.h"
#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/screen_ports.h"
#include "ui/inpatient/inpatient_screens.h"
#include "ui/inpatient/stay_dialogs.h"

using namespace his;
using his::test::StubReply;

namespace stay_dialogs_test {

template <class D> D* shownDialog(QWidget*) {
    D* dialog = nullptr;
    // A dialog that never shows leaves `dialog` null, which the caller checks.
    (void)test::waitFor([&] {
        dialog = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<D*>(w); d && d->isVisible()) dialog = d;
        return dialog != nullptr;
    }, 3000);
    return dialog;
}

class StayDialogsTest : public test::DialogWindowFixture {
protected:
    void SetUp() override {
        test::DialogWindowFixture::SetUp();
        Translator::instance().clear();
        Translator::instance().setLanguage("en");
        AppSolidButton::setPauseMs(0);
        showWindow(QSize(1280, 800));
        registerInpatientDialogs(registry_);
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        test::DialogWindowFixture::TearDown();
    }
    DialogRegistry registry_;
};

TEST_F(StayDialogsTest, TheHistoryTakesItsOpenersArgumentsAndAnswersThePickedRow) {
    stub->on("GET", "/emd/emd/getPatientData/AB99112233", StubReply::json(R"({"result":{"details":[
        {"serviceNumber":"old","serviceName":"Outpatient","createdDate":"2023-02-01T10:00:00"},
        {"serviceNumber":"new","serviceName":"Inpatient","createdDate":"2024-05-01T10:00:00"}]}})"));
    Json arguments = Json::object();
    arguments["patient"] = Json::parse(R"({"id":"p1","voided":false,"nationalityId":"AB99112233"})");
    arguments["patientId"] = "p1";
    arguments["dismissible"] = true;
    auto answer = registry_.openOver(window_.get(), orders_dialogs::kEmdPatientInfo, arguments);
    auto* dialog = shownDialog<EmdPatientInfoDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->list()->count() == 2; }, 3000));
    EXPECT_TRUE(dialog->list()->item(0)->text().contains("Inpatient")) << "newest first";
    EXPECT_FALSE(dialog->selectButton()->isEnabled());
    dialog->list()->setCurrentRow(0);
    test::settle();
    ASSERT_TRUE(dialog->selectButton()->isEnabled());
    QTest::mouseClick(dialog->selectButton(), Qt::LeftButton);
    test::settle();
    ASSERT_TRUE(answer.isReady());
    const std::optional<Json> chosen = QCoro::waitFor(std::move(answer));
    ASSERT_TRUE(chosen);
    EXPECT_EQ((*chosen)["serviceNumber"], "new");
}

TEST_F(StayDialogsTest, TheWardTransferShowsTheStaysFactsAndItsWard) {
    stub->on("GET", "/main/location/ward-1", StubReply::json(R"({"id":"ward-1","name":"Surgery ward","voided":false})"));
    Json arguments = Json::object();
    arguments["admission"] = Json::parse(R"({"id":"adm-1","voided":false,"emrNo":"EMR-7","dayOfStay":3,
        "locationId":"room-3","location":{"id":"room-3","parentId":"ward-1","voided":false}})");
    auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kTransferWard, arguments);
    auto* dialog = shownDialog<IPDTransferWardDialog>(window_.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(test::waitFor([&] { return dialog->currentWard()->text() == "Surgery ward"; }, 3000));
    EXPECT_EQ(dialog->details()->rowCount(), 2) << "four fields, two a row";
    EXPECT_EQ(dialog->state().detailFields().size(), 4u);
    dialog->leave();
    EXPECT_FALSE(QCoro::waitFor(std::move(answer)));
}

TEST_F(StayDialogsTest, TheExtensionRefusesADayBeforeToday) {
    const ScopedClock clock(DateTime::local(2024, 6, 10, 9, 0));
    for (const auto& [date, accepted] : {std::pair{"2024-06-01T12:00:00", false}, std::pair{"2024-06-12T12:00:00", true}}) {
        SCOPED_TRACE(date);
        Json arguments = Json::object();
        arguments["date"] = date;
        auto answer = registry_.openOver(window_.get(), inpatient_dialogs::kExtendDate, arguments);
        auto* dialog = shownDialog<ExtendDateDialog>(window_.get());
        ASSERT_NE(dialog, nullptr);
        QTest::mouseClick(dialog->findChild<QWidget*>("extendDateSave"), Qt::LeftButton);
        test::settle();
        EXPECT_EQ(answer.isReady(), accepted);
        if (!accepted) {
            EXPECT_TRUE(dialog->message()->isVisible());
            dialog->leave();
        }
        const std::optional<std::string> chosen = QCoro::waitFor(std::move(answer));
        EXPECT_EQ(chosen.has_value(), accepted);
        test::settle();
    }
}

} // namespace stay_dialogs_test
