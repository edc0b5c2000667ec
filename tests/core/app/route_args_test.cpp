/*
 * Checks that the argument structs of the pages survive the way through a QVariantMap, and what is
 * reported when a map does not fit its struct. The first test walks a table of cases, each pairing
 * an expected map with one closure that writes the struct and one that reads it back. The
 * remaining tests share a fixture that collects error log lines, so a failed read can be compared
 * word for word. readRouteArgs logs each problem under the screen's name, while tryReadRouteArgs
 * hands the problems to its caller and logs nothing.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/app/route_args.h"
#include "core/base/log.h"

namespace his {
namespace {

// The map a struct writes and whether reading it back gives the same struct.
struct RouteArgsTrip {
    const char* name;
    QVariantMap expected;
    // The closures hide which struct a case is about, so cases for different structs fit into one
    // array.
    std::function<QVariantMap()> write;
    std::function<bool(const QVariantMap&)> readsBack;
};

template <class Args>
RouteArgsTrip routeArgsTrip(const char* name, Args value, QVariantMap expected) {
    // Both closures hold their own copy of the value, so they can run after this function has
    // returned.
    return {name, std::move(expected), [value] { return writeRouteArgs(value); },
            [value](const QVariantMap& map) {
                const std::optional<Args> read = tryReadRouteArgs<Args>(map);
                // A failed read counts as false here; the comparison on the right runs only when
                // there is a struct to compare.
                return read && *read == value;
            }};
}

// Keys, value types and values as the route table has always put them in its pages.
TEST(RouteArgs, EachStructWritesTheRouteTableMapAndReadsItBack) {
    const QVariantMap queue{{"id", "q1"}};
    EmrRouteArgs emr;
    emr.visitId = "v1";
    // An empty text is still a value: the key is written with "" and must not be left out.
    emr.patientId = "";
    emr.emrType = "radiology";
    emr.speciality = "Heart care";
    emr.studyId = "st";
    emr.emd = true;
    emr.navigationPath = "/emr-home?visitId=v1&emrType=radiology";
    // The two ids stay unset and are written as "", while speciality, study id and "emd" are
    // optional and leave no key. "handedDown" and "recordTable" are not set in either struct, so
    // false and true in the expected maps are their defaults.
    EmrRouteArgs emrBare;
    emrBare.emrType = "outpatient";
    emrBare.navigationPath = "/emr-home?";
    // An optional argument without a value leaves no key, so OptionalRecordIdArgs{} gives an empty
    // map, whereas RecordIdArgs{""} gives an "id" with empty text. An invoice id of 0 counts as a
    // value and is written.
    const RouteArgsTrip cases[] = {
        routeArgsTrip("record id", RecordIdArgs{"42"}, {{"id", "42"}}),
        routeArgsTrip("empty record id", RecordIdArgs{""}, {{"id", ""}}),
        routeArgsTrip("optional id", OptionalRecordIdArgs{"7"}, {{"id", "7"}}),
        routeArgsTrip("no optional id", OptionalRecordIdArgs{}, {}),
        routeArgsTrip("record",
             emr,
             {{"visitId", "v1"},
              {"patientId", ""},
              {"emrType", "radiology"},
              {"speciality", "Heart care"},
              {"studyId", "st"},
              {"emd", true},
              {"navigationPath", "/emr-home?visitId=v1&emrType=radiology"},
              {"handedDown", false},
              {"recordTable", true}}),
        routeArgsTrip("bare record",
             emrBare,
             {{"visitId", ""},
              {"patientId", ""},
              {"emrType", "outpatient"},
              {"navigationPath", "/emr-home?"},
              {"handedDown", false},
              {"recordTable", true}}),
        routeArgsTrip("nursing", NursingRouteArgs{"v1", "ipd", false}, {{"visitId", "v1"}, {"type", "ipd"}, {"header", false}}),
        routeArgsTrip("invoice list", InvoiceListArgs{0, std::nullopt, "v"}, {{"id", qint64(0)}, {"visitId", "v"}}),
        routeArgsTrip("invoice list without id", InvoiceListArgs{std::nullopt, "p", std::nullopt}, {{"patientId", "p"}}),
        routeArgsTrip("billing details", BillingDetailsArgs{12, "p", "v", "CASH"},
             {{"id", qint64(12)}, {"patientId", "p"}, {"visitId", "v"}, {"paymentType", "CASH"}}),
        routeArgsTrip("billing details, bare", BillingDetailsArgs{}, {{"id", qint64(0)}}),
        routeArgsTrip("register patient", RegisterPatientArgs{true}, {{"setToAppProvider", true}}),
        routeArgsTrip("surgery plan", SurgeryPlanArgs{"s1"}, {{"surgeryId", "s1"}}),
        routeArgsTrip("no surgery plan", SurgeryPlanArgs{}, {}),
        routeArgsTrip("day service queue", DayServiceDetailArgs{QVariant(queue)}, {{"queue", queue}}),
        routeArgsTrip("physio plan", PhysioAppointmentArgs{QVariant(5)}, {{"plan", 5}}),
        routeArgsTrip("admission list", AdmissionListArgs{"ADMITTED"}, {{"status", "ADMITTED"}}),
        routeArgsTrip("transfer requests", TransferRequestArgs{"ICU"}, {{"wardKind", "ICU"}}),
        routeArgsTrip("not found page", NotFoundPageArgs{"assets/svg/common/not_found.svg", 200, 200},
             {{"picture", "assets/svg/common/not_found.svg"}, {"width", 200}, {"height", 200}}),
        routeArgsTrip("visit detail", VisitDetailArgs{"v3"}, {{"visitId", "v3"}}),
        routeArgsTrip("new password", NewPasswordArgs{""}, {{"code", ""}}),
        routeArgsTrip("sign in", SignInArgs{"radiology"}, {{"labelText", "radiology"}}),
        routeArgsTrip("sign in, no label", SignInArgs{}, {}),
        routeArgsTrip("splash", SplashArgs{"/dashboard"}, {{"target", "/dashboard"}}),
    };
    for (const RouteArgsTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantMap written = c.write();
        // Keys come sorted from a QVariantMap, so the order of writing does not matter. A surplus
        // or absent key ends the test here, which the loop over the expected keys could not notice
        // for a surplus one.
        ASSERT_EQ(written.keys(), c.expected.keys());
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
            SCOPED_TRACE(it.key().toStdString());
            // QVariant compares numbers across types, so an int 0 would equal the expected
            // qint64(0). The type is compared on its own to catch that.
            EXPECT_EQ(written.value(it.key()).typeId(), it.value().typeId());
            EXPECT_EQ(written.value(it.key()), it.value());
        }
        EXPECT_TRUE(c.readsBack(written));
    }
}

class RouteArgsReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink receives a view of the line, so a copy is stored. Lines of other streams are
        // ignored.
        diag::setSink([this](diag::Stream s, std::string_view line) {
            if (s == diag::Stream::Error) lines.emplace_back(line);
        });
    }
    // The sink points at this fixture, so it is removed before the fixture goes.
    void TearDown() override { diag::setSink({}); }
    std::vector<std::string> lines;
};

TEST_F(RouteArgsReadTest, MissingOrMistypedArgumentsGiveNothingAndALogLine) {
    using Read = std::function<bool(const QVariantMap&)>;
    // The first argument serves just to name the struct type; its value is not used. The screen
    // name is kept as a pointer, which holds because each caller passes a string literal.
    auto reads = [](auto tag, const char* screen) -> Read {
        using Args = decltype(tag);
        return [screen](const QVariantMap& m) { return readRouteArgs<Args>(m, QString::fromLatin1(screen)).has_value(); };
    };
    // `line` is the one log line expected. An invalid QVariant counts as an absent argument, and
    // an optional argument of the wrong type is an error, not an absent value. In the range case
    // the width is 1 << 40 = 1099511627776, which does not fit an int, so it is refused although
    // it is a whole number.
    struct Case {
        const char* name;
        Read read;
        QVariantMap map;
        std::string line;
    } cases[] = {
        {"missing id", reads(RecordIdArgs{}, "PatientProfile"), {}, "Route arguments of PatientProfile: \"id\" is missing"},
        {"invalid value", reads(RecordIdArgs{}, "PatientProfile"), {{"id", QVariant()}},
         "Route arguments of PatientProfile: \"id\" is missing"},
        {"number for text", reads(RecordIdArgs{}, "PatientProfile"), {{"id", 42}},
         "Route arguments of PatientProfile: \"id\" should be text, not int"},
        {"text for a number", reads(BillingDetailsArgs{}, "PaymentMain"), {{"id", "12"}},
         "Route arguments of PaymentMain: \"id\" should be a whole number, not QString"},
        {"number out of range", reads(NotFoundPageArgs{}, "AppNotfound"),
         {{"picture", "p"}, {"width", qint64(1) << 40}, {"height", 1}},
         "Route arguments of AppNotfound: \"width\" should be a whole number, not qlonglong"},
        {"text for a flag", reads(RegisterPatientArgs{}, "CreateProfileDrawer"), {{"setToAppProvider", "true"}},
         "Route arguments of CreateProfileDrawer: \"setToAppProvider\" should be a flag, not QString"},
        {"mistyped optional", reads(SignInArgs{}, "LoginScreen"), {{"labelText", 3}},
         "Route arguments of LoginScreen: \"labelText\" should be text, not int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lines from the case before would otherwise be compared as well.
        lines.clear();
        EXPECT_FALSE(c.read(c.map));
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
}

TEST_F(RouteArgsReadTest, EachMissingRequiredArgumentHasItsLine) {
    // Reading does not stop at the first problem: all five absent arguments are listed in one go.
    // The optional speciality and study id are absent too and get no line.
    EXPECT_FALSE(readRouteArgs<EmrRouteArgs>({{"visitId", "v"}, {"emd", true}}, "EMR"));
    EXPECT_EQ(lines, (std::vector<std::string>{"Route arguments of EMR: \"patientId\" is missing",
                                               "Route arguments of EMR: \"emrType\" is missing",
                                               "Route arguments of EMR: \"navigationPath\" is missing",
                                               "Route arguments of EMR: \"handedDown\" is missing",
                                               "Route arguments of EMR: \"recordTable\" is missing"}));
    lines.clear();
    QStringList problems;
    EXPECT_FALSE(tryReadRouteArgs<RecordIdArgs>({}, &problems));
    EXPECT_EQ(problems, QStringList{"\"id\" is missing"});
    // The problem went to the list given by the caller, without the screen name in front, and none
    // reached the log.
    EXPECT_TRUE(lines.empty());
}

TEST_F(RouteArgsReadTest, AbsentOptionalArgumentsReadAsAbsent) {
    // A key the struct does not know is ignored, so this reads the same as an empty map.
    const auto invoice = readRouteArgs<InvoiceListArgs>({{"other", "x"}}, "InvoiceListScreen");
    ASSERT_TRUE(invoice);
    EXPECT_EQ(*invoice, InvoiceListArgs{});
    // An invalid QVariant under an optional key reads as absent, while the same value under a
    // required key is an error.
    const auto label = readRouteArgs<SignInArgs>({{"labelText", QVariant()}}, "LoginScreen");
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->labelText);
    // Any integer type that holds the value reads as a whole number.
    const auto billing = readRouteArgs<BillingDetailsArgs>({{"id", 12}}, "PaymentMain");
    ASSERT_TRUE(billing);
    EXPECT_EQ(billing->id, 12);
    EXPECT_TRUE(lines.empty());
}

} // namespace
} // namespace his
