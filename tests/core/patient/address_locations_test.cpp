// The address master-data searches against the loopback stub.
#include <gtest/gtest.h>

#include <QCoroTask>

#include "core/base/json_parse.h"
#include "core/directory/reference_records.h"
#include "core/patient/address_locations.h"
#include "support/server_fixture.h"

namespace his {
namespace {

using test::StubReply;

// Runs the city, district and khoroo searches against a stub that returns these same three places
// whatever it is asked, then compares the posted bodies and the offered items. The chosen parent
// codes travel in the body, while the typed text does not: it is applied to the reply as a
// case-blind substring match on the name. A failed search ends in an empty list. The last test
// calls the matching step directly, without the stub.
constexpr const char* kPlaces = R"({"data":[{"id":"a","name":"Sukhbaatar","code":"01"},
    {"id":"b","name":"Bayanzurkh","code":"02"},{"id":"c","name":"Baganuur","code":"03"}],"totalCount":3})";

class AddressLocationsTest : public test::ServerFixture {
protected:
    // Falls back to a JSON string when nothing was posted: back() on an empty vector would be
    // undefined, and a string never equals the objects compared here, so the expectation fails
    // readably.
    Json lastBody(const char* path) {
        const auto sent = stub->requestsTo("POST", path);
        if (sent.empty()) return Json("nothing sent");
        return parseJsonOrThrow(sent.back().body);
    }
    static std::vector<QString> labels(const std::vector<AutocompleteItem>& items) {
        std::vector<QString> out;
        for (const auto& item : items) out.push_back(item.label + "=" + item.value);
        return out;
    }
};

TEST_F(AddressLocationsTest, TheDistrictAndKhorooBodiesCarryTheChosenParents) {
    stub->on("POST", "/main/master-location/city", StubReply::json(kPlaces));
    stub->on("POST", "/main/master-location/district", StubReply::json(kPlaces));
    stub->on("POST", "/main/master-location/khoroo", StubReply::json(kPlaces));

    QCoro::waitFor(AddressLocations::searchCities("s"));
    EXPECT_EQ(lastBody("/main/master-location/city"), Json::object());
    QCoro::waitFor(AddressLocations::searchDistricts("s", std::string("01")));
    EXPECT_EQ(lastBody("/main/master-location/district"), parseJsonOrThrow(R"({"cityCode":"01"})"));
    QCoro::waitFor(AddressLocations::searchKhoroos("s", std::string("01"), std::string("02")));
    EXPECT_EQ(lastBody("/main/master-location/khoroo"), parseJsonOrThrow(R"({"cityCode":"01","districtCode":"02"})"));
    // No province or city chosen: the code is left out and whatever comes back is offered.
    const auto districts = QCoro::waitFor(AddressLocations::searchDistricts("", std::nullopt));
    // An absent code drops its key altogether instead of sending null, and the empty search text
    // lets all three places through.
    EXPECT_EQ(lastBody("/main/master-location/district"), Json::object());
    EXPECT_EQ(districts.size(), 3u);
    QCoro::waitFor(AddressLocations::searchKhoroos("", std::nullopt, std::string("02")));
    EXPECT_EQ(lastBody("/main/master-location/khoroo"), parseJsonOrThrow(R"({"districtCode":"02"})"));
}

TEST_F(AddressLocationsTest, NamesMatchInAnyCaseInTheServersOrderAndAFailureOffersNothing) {
    stub->on("POST", "/main/master-location/city", StubReply::json(kPlaces));
    // Sukhbaatar has "ba" in the middle, so the match is not tied to the start of a name.
    EXPECT_EQ(labels(QCoro::waitFor(AddressLocations::searchCities("BA"))),
              (std::vector<QString>{"Sukhbaatar=01", "Bayanzurkh=02", "Baganuur=03"}));
    EXPECT_EQ(labels(QCoro::waitFor(AddressLocations::searchCities("URKH"))), (std::vector<QString>{"Bayanzurkh=02"}));
    EXPECT_TRUE(QCoro::waitFor(AddressLocations::searchCities("x")).empty());

    stub->on("POST", "/main/master-location/district", StubReply::json(R"({"message":"down"})", 500));
    EXPECT_TRUE(QCoro::waitFor(AddressLocations::searchDistricts("", std::string("01"))).empty());
    // A body that does not parse ends like the error status above, with no exception reaching the
    // caller.
    stub->on("POST", "/main/master-location/khoroo", StubReply::json("not json"));
    EXPECT_TRUE(QCoro::waitFor(AddressLocations::searchKhoroos("", std::string("01"), std::string("02"))).empty());
}

TEST(AddressLocationMatch, CyrillicNamesMatchInAnyCase) {
    City ub;
    ub.name = "Улаанбаатар";
    ub.code = "11";
    // Without a name this city matches no typed text, but it is still offered when the text is
    // empty: 1 item below, then 2.
    City nameless;
    nameless.code = "12";
    // An ASCII-only case fold would leave these letters unchanged and find nothing.
    const auto items = AddressLocations::matchingLocations({ub, nameless}, QStringLiteral("УЛААН"));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].value, "11");
    EXPECT_EQ(AddressLocations::matchingLocations({ub, nameless}, "").size(), 2u);
}

} // namespace
} // namespace his
