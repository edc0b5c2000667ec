// The product sales' state: the first filter's terms in their order, the grid's key (the period's
// start) and the grid's columns and "Print" button; the patient-type dialog's choices, its answer
// and the photo download, on the stub.
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>

#include <gtest/gtest.h>

#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/billing/product_sale_state.h"
#include "core/billing/zarn_patient_type_state.h"
#include "core/orders/order_records.h"
#include "core/store/env.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace product_sale_state_test {

using test::StubReply;

// Checks two states with little in common: the sales grid's filter, key and layout, and the
// patient-type dialog's choices and photo. The grid tests need no server, since the state only
// builds a filter and a table description from its period. The dialog gathers taps and typed text
// into one JSON answer, and the photo enters that answer either by download or by picking a file.
// This struct holds a column's plain fields so that the whole layout can be compared in one step.
struct Column {
    int number;
    std::string key;
    std::string label;
    EnumTableColumnType type;
    std::optional<double> width;
    bool operator==(const Column&) const = default;
};

TEST(ProductSaleStateTest, TheFirstFilterCarriesTheTermsInOrderNewestFirst) {
    // The clock must stand still before the state is made, because the state takes its first
    // period from the current day.
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    ProductSaleState state;
    const Json expected = Json::parse(R"({"filter":[[
        {"key":"serviceBaseType","operation":"EQ","value":"OUTPATIENT","obj":null},
        {"key":"productType","operation":"EQ","value":"product","obj":"appointmentService"},
        {"key":"dateCreated","operation":"BET","value":"2024-05-01 00:00:00 - 2024-05-01 23:59:59","obj":null}]],
        "range":{"count":100,"page":0},"sort":[{"ascending":false,"name":"dateCreated"}]})");
    EXPECT_EQ(state.initialFilter().toJson(), expected);

    // Several days: one term from the first day's start to the last day's end.
    state.onChangeDateValue(DateTime::local(2024, 4, 28, 15, 0), DateTime::local(2024, 5, 2, 8, 0));
    // Index 2 is the date term. The hours given, 15:00 and 08:00, are dropped, and the term runs
    // from the start of the first day to the end of the last.
    EXPECT_EQ(state.initialFilter().toJson()["filter"][0][2]["value"], "2024-04-28 00:00:00 - 2024-05-02 23:59:59");
}

TEST(ProductSaleStateTest, TheGridIsNamedByThePeriodsStart) {
    ScopedClock clock{DateTime::local(2024, 5, 1, 9, 30)};
    ProductSaleState state;
    const std::string first = state.gridKey();
    // The key keeps the start's time of day, 09:30, although the filter widens the same start to
    // midnight.
    EXPECT_EQ(first, DateTime::local(2024, 5, 1, 9, 30).toIsoString());
    // Only the end moves: the same grid.
    state.onChangeDateValue(DateTime::local(2024, 5, 1, 9, 30), DateTime::local(2024, 5, 7));
    // The start passed in equals the first one to the minute, which is what keeps the key the
    // same; the later end plays no part in it.
    EXPECT_EQ(state.gridKey(), first);
    state.onChangeDateValue(DateTime::local(2024, 5, 2), DateTime::local(2024, 5, 2));
    // A new start gives a new key, so the grid counts as another one.
    EXPECT_NE(state.gridKey(), first);
}

TEST(ProductSaleStateTest, TheGridShowsTheSaleColumnsAndPrintsEveryRow) {
    ProductSaleState state;
    std::vector<std::string> printed;
    const auto meta = state.gridMeta([&printed](const OrderDetails& line) { printed.push_back(line.id.value_or("")); });
    EXPECT_EQ(meta->rowHeight, 34);
    EXPECT_EQ(meta->itemCount, 16);
    ASSERT_TRUE(meta->filter);
    EXPECT_EQ(meta->filter->toJson(), state.initialFilter().toJson());
    using K = EnumTableColumnType;
    // The numbers are the keys of the column map and have gaps at 3, 8 and 9, so they are compared
    // along with the order. A width of nullopt means that the column sets none.
    const std::vector<Column> expected{
        {1, "", "№", K::rowIndex, 50},
        {2, "dateCreated", "Date", K::datetime, std::nullopt},
        {4, "serviceName", "Service_name", K::string, std::nullopt},
        {5, "unitPrice", "Unit_price", K::currency, std::nullopt},
        {6, "quantity", "Quantity", K::string, 80},
        {7, "totalAmount", "Total_amount", K::currency, std::nullopt},
        {10, "paymentStatus", "Payment_status", K::statusText, std::nullopt},
    };
    std::vector<Column> columns;
    for (const auto& [number, c] : meta->columns) columns.push_back({number, c.key, c.label, c.type, c.width});
    EXPECT_EQ(columns, expected);
    // The status column must carry the shared status colours; these are not part of the Column
    // comparison above.
    EXPECT_EQ(findColumnByKey(meta->columns, "paymentStatus")->colors.rows(), paymentStatusColor().rows());

    OrderDetails line;
    line.id = "od-1";
    const auto actions = meta->rowActions(TableRow::of(line));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].label, std::optional<std::string>("Print"));
    EXPECT_TRUE(actions[0].enabled);
    // The tap passes the row's order line back to the callback given to gridMeta(), which proves
    // that the row converts back to the same line.
    actions[0].onTap(TableRow::of(line));
    EXPECT_EQ(printed, std::vector<std::string>{"od-1"});
}

TEST(ZarnPatientTypeStateTest, AnUntouchedDialogAnswersTheDefaults) {
    ZarnPatientTypeState state;
    // The defaults are the last category and the first battery size, with one false for each of
    // the four accessories. The photo is null, while the untouched number fields are empty texts.
    EXPECT_EQ(state.answer(), Json::parse(R"({"photo":null,"patientCategory":"Бусад иргэн","batteryType":"10",
        "accessories":[false,false,false,false],"batteryCount":"","insuranceAmount":""})"));
    EXPECT_EQ(ZarnPatientTypeState::patientCategories(),
              QStringList({"Хөгжлийн бэрхшээлтэй иргэн", "Ахмад настан", "Бусад иргэн"}));
    EXPECT_EQ(ZarnPatientTypeState::batterySizes(), QStringList({"10", "13", "312", "675"}));
    EXPECT_EQ(ZarnPatientTypeState::accessories(), QStringList({"Заавар ном", "Хайрцаг", "Зай", "Хяналтын карт"}));
}

TEST(ZarnPatientTypeStateTest, TapsChooseOneCategoryAndSizeAndFlipAccessories) {
    ZarnPatientTypeState state;
    state.chooseCategory(QStringLiteral("Ахмад настан"));
    state.chooseCategory(QStringLiteral("Ахмад настан"));  // the checked tile again: still chosen
    // A value outside the offered list is ignored, so the earlier choice stands.
    state.chooseCategory(QStringLiteral("Other"));          // not offered
    state.chooseBatterySize(QStringLiteral("312"));
    state.toggleAccessory(2);
    state.toggleAccessory(2);  // "Зай" twice: off again
    state.toggleAccessory(0);
    // The valid positions are 0 to 3; 7 changes nothing, and the answer still has four flags.
    state.toggleAccessory(7);  // no such tile
    state.setBatteryCount(QStringLiteral(" 6 "));
    // Neither a comma nor a letter is refused or turned into a number; the dialog leaves the text
    // alone.
    state.setAgencyAmount(QStringLiteral("12,5a"));
    const Json answer = state.answer();
    EXPECT_EQ(answer["patientCategory"], "Ахмад настан");
    EXPECT_EQ(answer["batteryType"], "312");
    EXPECT_EQ(answer["accessories"], Json::parse("[true,false,false,false]"));
    // Passed as typed.
    EXPECT_EQ(answer["batteryCount"], " 6 ");
    EXPECT_EQ(answer["insuranceAmount"], "12,5a");
}

class ZarnPatientPhotoTest : public test::ServerFixture {};

TEST_F(ZarnPatientPhotoTest, ThePhotoIsDownloadedWithoutSessionHeadersFromAnEncodedPath) {
    // A token and a tenant are set on purpose: without them the headers would be missing anyway
    // and the checks at the end would prove nothing.
    prefs().setToken("token-1");
    prefs().setTenantId("acme");
    StubReply png = StubReply::json("PNGDATA");
    png.contentType = "image/png";
    // The stub reads the path decoded; the address keeps the name as one segment.
    stub->on("GET", "/file/file/a/b c.png", png);
    // The slash inside the name becomes %2F and the space %20, so the name cannot split into two
    // path segments.
    EXPECT_EQ(ZarnPatientTypeState::photoUrl("a/b c.png")->toString(QUrl::FullyEncoded),
              url("/file/file/a%2Fb%20c.png"));
    ZarnPatientTypeState state;
    QCoro::waitFor(state.downloadImage("a/b c.png"));
    EXPECT_EQ(state.photo(), std::optional<QByteArray>("PNGDATA"));
    // The state holds the raw bytes, and the answer carries them as Base64 text, since JSON has no
    // type for binary data.
    EXPECT_EQ(state.answer()["photo"], QByteArray("PNGDATA").toBase64().toStdString());
    const auto sent = stub->requestsTo("GET", "/file/file/a/b c.png");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].hasHeader("authorization"));
    EXPECT_FALSE(sent[0].hasHeader("x-tenant-id"));
}

TEST_F(ZarnPatientPhotoTest, AFailedDownloadKeepsNoPhotoAndAPickedPictureWins) {
    ZarnPatientTypeState missing;
    QCoro::waitFor(missing.downloadImage("gone.png"));  // 404 from the stub
    EXPECT_FALSE(missing.photo());

    StubReply png = StubReply::json("STORED");
    png.contentType = "image/png";
    stub->on("GET", "/file/file/p.png", png);
    ZarnPatientTypeState picked;
    // The download is started but not awaited, so the picture is picked while the reply is still
    // open.
    auto download = picked.downloadImage("p.png");
    picked.setPickedPhoto(QByteArray("PICKED"));
    // Letting the download finish after the pick is the point of the test: the bytes of STORED
    // arrive last and must not replace the picked picture. The task is moved in because it cannot
    // be copied.
    QCoro::waitFor(std::move(download));
    EXPECT_EQ(picked.photo(), std::optional<QByteArray>("PICKED"));
}

TEST_F(ZarnPatientPhotoTest, WithoutBaseUrlOrPathThereIsNoPhotoAddress) {
    // Shows that the fixture's settings do give an address, so the empty results below come from
    // the missing path and the missing base URL.
    EXPECT_TRUE(ZarnPatientTypeState::photoUrl("p.png"));
    EXPECT_FALSE(ZarnPatientTypeState::photoUrl(""));
    // Loads settings that have no base URL, so the same file name no longer gives an address.
    Env::loadFromText("OTHER=1\n");
    EXPECT_FALSE(ZarnPatientTypeState::photoUrl("p.png"));
    ZarnPatientTypeState state;
    // Without an address the download must still come to an end, leaving no photo and sending no
    // request.
    QCoro::waitFor(state.downloadImage("p.png"));
    EXPECT_FALSE(state.photo());
    EXPECT_TRUE(stub->requestsTo("GET", "/file/file/p.png").empty());
}

} // namespace product_sale_state_test
} // namespace his
