// How a day-service stay ended and the end-of-day check: what each outcome shows, the contacts and
// their dialling, the drawing kept only for "finished", and the ticks of the checklist.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QSignalSpy>
#include <QString>
#include <QUrl>

#include <gtest/gtest.h>

#include "core/app/url_opener.h"
#include "core/day_service/day_service_finish_provider.h"
#include "core/day_service/day_service_provider.h"
#include "core/patient/patient.h"
#include "core/store/translator.h"

namespace {
namespace finish_provider_test {

using his::DayServiceFinishProvider;
using his::DayServiceFinishTodayProvider;

// The finish provider holds a chosen outcome, and that outcome decides which sections show and
// whether save() calls the drawing writer it is given. Dialling goes through static methods and
// the process-wide URL opener, which a scope object replaces for one test. The end-of-day provider
// keeps five ticks and derives its "all selected" state from them. The tests count the changed
// signal to tell accepted input from ignored input. The helpers here build the patients and write
// results that the tests pass in.
his::Patient withContacts(std::vector<std::pair<std::string, std::string>> contacts) {
    his::Patient patient(std::string("p1"));
    for (auto& [use, phone] : contacts) {
        his::PersonContact contact;
        contact.use = use;
        contact.phone = phone;
        patient.contact.push_back(contact);
    }
    return patient;
}

// A success is given a path and an empty error, a failure an empty path and an error text.
his::DrawingWrite written(QString path, QString error) {
    his::DrawingWrite write;
    write.path = std::move(path);
    write.error = std::move(error);
    return write;
}

// The opener the test installs, restored to the one that opens nothing afterwards.
class OpenerScope {
public:
    explicit OpenerScope(bool openable) {
        auto owned = std::make_unique<his::RecordingUrlOpener>(openable);
        // The plain pointer is taken before ownership moves to setUrlOpener(). It is meant for use
        // only while this scope lives, because the destructor replaces the opener.
        opener = owned.get();
        his::setUrlOpener(std::move(owned));
    }
    ~OpenerScope() { his::setUrlOpener(nullptr); }
    his::RecordingUrlOpener* opener;
};

TEST(DayServiceFinishProviderTest, EachOutcomeShowsItsOwnSections) {
    struct Case {
        const char* outcome;
        bool contacts, description, refusal, board;
    };
    // The board belongs to "finished" alone and the refusal to "cancelled" alone. The two
    // abandoned outcomes show the same sections, contacts and description, and differ only in
    // their value.
    const Case cases[] = {
        {"finished", false, true, false, true},
        {"cancelled", false, false, true, false},
        {"abandoned", true, true, false, false},
        {"abandoned_unreachable", true, true, false, false},
    };
    DayServiceFinishProvider holder(withContacts({}));
    EXPECT_EQ(holder.outcome(), "finished");  // the default
    for (const Case& c : cases) {
        holder.onChangeSelectedOption(c.outcome);
        SCOPED_TRACE(c.outcome);
        EXPECT_EQ(holder.showsContacts(), c.contacts);
        EXPECT_EQ(holder.showsDescription(), c.description);
        EXPECT_EQ(holder.showsRefusal(), c.refusal);
        EXPECT_EQ(holder.showsBoard(), c.board);
    }
    // A value that is no outcome changes nothing.
    holder.onChangeSelectedOption("bogus");
    // The last valid choice of the loop stays; an unknown value does not fall back to the default.
    EXPECT_EQ(holder.outcome(), "abandoned_unreachable");
    const auto items = DayServiceFinishProvider::outcomeItems();
    ASSERT_EQ(items.size(), 4u);
    // The order of the items is checked as well: the default comes first.
    EXPECT_EQ(items[0].value, QStringLiteral("finished"));
    EXPECT_EQ(items[3].value, QStringLiteral("abandoned_unreachable"));
}

TEST(DayServiceFinishProviderTest, ContactsAreNumberedLinesAndAPatientWithoutThemHasNone) {
    DayServiceFinishProvider none(withContacts({}));
    EXPECT_TRUE(none.contactLines().empty());
    DayServiceFinishProvider two(withContacts({{"PHONE", "99112233"}, {"HOME", ""}}));
    const auto lines = two.contactLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, QStringLiteral("1. PHONE : 99112233"));
    EXPECT_EQ(lines[0].phone, QStringLiteral("99112233"));
    // A contact without a phone keeps its line and its number, with nothing after the colon.
    EXPECT_EQ(lines[1].text, QStringLiteral("2. HOME : "));
}

TEST(DayServiceFinishProviderTest, APhoneIsReducedToDialCharactersBeforeItIsDialled) {
    // Digits, plus, space and hyphen are kept and other characters dropped, so "9911;2233?call&x"
    // loses ";", "?", "call", "&" and "x" and leaves 99112233. When only spaces or nothing remain,
    // the address is empty, without even the "tel:" prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"99112233", "tel:99112233"},
        {"+976 9911-2233", "tel:+976 9911-2233"},
        {"9911;2233?call&x", "tel:99112233"},
        {"  ", ""},
        {"abc", ""},
    };
    for (const auto& [phone, address] : cases)
        EXPECT_EQ(DayServiceFinishProvider::telAddress(QString::fromUtf8(phone)), QString::fromUtf8(address)) << phone;

    // Installed before the first call(), which is static and reaches the opener only through the
    // global setting.
    OpenerScope scope(true);
    // No value means the call was started; a value is the message to show.
    EXPECT_EQ(DayServiceFinishProvider::call(QStringLiteral("9911 2233")), std::nullopt);
    ASSERT_EQ(scope.opener->opened().size(), 1);
    EXPECT_EQ(scope.opener->opened().front(), QUrl(QStringLiteral("tel:9911 2233")));

    scope.opener->setOpenable(false);
    const auto refused = DayServiceFinishProvider::call(QStringLiteral("99112233"));
    ASSERT_TRUE(refused);
    // The message ends with the reduced address, so it names what the system was asked to open.
    EXPECT_EQ(*refused, his::translate("Could_not_launch") + QStringLiteral(" tel:99112233"));
    // Nothing left to dial: the system is not asked.
    scope.opener->setOpenable(true);
    const auto asked = scope.opener->asked().size();
    // An undiallable phone still returns a message, so the caller can tell it from a started call.
    EXPECT_TRUE(DayServiceFinishProvider::call(QStringLiteral("abc")).has_value());
    EXPECT_EQ(scope.opener->asked().size(), asked);
}

TEST(DayServiceFinishProviderTest, OnlyFinishedWritesTheDrawingAndWaitsForTheWrite) {
    DayServiceFinishProvider holder(withContacts({}));
    his::DrawingPoints seen;
    int writes = 0;
    // Stands in for the file write and records its calls. It refers to locals of the test, so each
    // save is awaited while they still exist.
    auto writer = [&](his::DrawingPoints points) -> QCoro::Task<his::DrawingWrite> {
        ++writes;
        seen = points;
        co_return written(QStringLiteral("/docs/a.png"), QString());
    };
    holder.setDrawing({QPointF(1, 1), QPointF(5, 5), std::nullopt});
    auto kept = QCoro::waitFor(holder.save(writer));
    EXPECT_TRUE(kept.drawingKept);
    EXPECT_EQ(kept.write.path, QStringLiteral("/docs/a.png"));
    EXPECT_EQ(writes, 1);
    // Both points and the empty entry arrive, so the list reaches the writer with its gaps intact.
    EXPECT_EQ(seen.size(), 3u);

    // The drawing was set before, yet these outcomes must not write it; the count of writes below
    // stays at 1.
    for (const char* outcome : {"cancelled", "abandoned", "abandoned_unreachable"}) {
        holder.onChangeSelectedOption(outcome);
        const auto result = QCoro::waitFor(holder.save(writer));
        EXPECT_FALSE(result.drawingKept) << outcome;
    }
    EXPECT_EQ(writes, 1);

    // Needed before the failing writer is tried, because with another outcome it would not be
    // called.
    holder.onChangeSelectedOption("finished");
    auto failing = [](his::DrawingPoints) -> QCoro::Task<his::DrawingWrite> {
        co_return written(QString(), QStringLiteral("disk full"));
    };
    const auto failed = QCoro::waitFor(holder.save(failing));
    // Whether the drawing was kept depends on the result of the write, not on the outcome alone,
    // and the error is passed on to the caller.
    EXPECT_FALSE(failed.drawingKept);
    EXPECT_EQ(failed.write.error, QStringLiteral("disk full"));
}

TEST(DayServiceFinishProviderTest, TicksAndTheRefusalNamesComeFromThePatient) {
    his::PersonName name;
    name.lastName = "Бат";
    name.firstName = "Дорж";
    DayServiceFinishProvider named(his::Patient(std::string("p1"), {name}));
    EXPECT_EQ(named.refusalLastName(), QStringLiteral("Бат"));
    EXPECT_EQ(named.refusalFirstName(), QStringLiteral("Дорж"));
    // This patient has contacts data but no name at all, which must give empty texts.
    DayServiceFinishProvider unnamed(withContacts({}));
    EXPECT_TRUE(unnamed.refusalLastName().isEmpty());
    EXPECT_TRUE(unnamed.refusalFirstName().isEmpty());

    QSignalSpy changed(&named, &DayServiceFinishProvider::changed);
    named.onChangeSelectedReason(3, true);
    // Ticking reason 3 is what opens the field for another reason.
    EXPECT_TRUE(named.showsOtherReason());
    named.onChangeSelected2(1, true);
    EXPECT_TRUE(named.acknowledgements()[1]);
    named.onChangeSelected2(2, true);  // past the last: ignored
    named.onChangeSelectedReason(-1, true);
    // The two accepted ticks signal once each. Index 2 and index -1 are out of range and send no
    // signal.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(DayServiceFinishProvider::acknowledgementTexts().front(),
              QStringLiteral("I Understand That The Above Complication List Is Not Complete And I Know That I Can "
                             "Receive Additional Information If I Want To."));
}

TEST(DayServiceFinishTodayProviderTest, CheckAllFollowsTheFiveCriteria) {
    DayServiceFinishTodayProvider holder;
    // There are six texts but only five ticks, so index 5 is valid for a text and not for a tick.
    EXPECT_EQ(DayServiceFinishTodayProvider::rowTexts().size(), 6);
    EXPECT_FALSE(holder.isAllSelected());
    holder.toggleCheckAll(true);
    EXPECT_TRUE(holder.isAllSelected());
    for (bool tick : holder.ticks()) EXPECT_TRUE(tick);
    holder.onChangeSelected(2, false);
    // The state follows the ticks in both directions: clearing one of the five ends it, and
    // ticking that one again restores it without toggleCheckAll().
    EXPECT_FALSE(holder.isAllSelected());
    holder.onChangeSelected(2, true);
    EXPECT_TRUE(holder.isAllSelected());
    holder.toggleCheckAll(false);
    for (bool tick : holder.ticks()) EXPECT_FALSE(tick);
    for (int i = 0; i < 4; ++i) holder.onChangeSelected(i, true);
    // Four of five ticks are not enough, whatever toggleCheckAll() was last told.
    EXPECT_FALSE(holder.isAllSelected());
    holder.onChangeSelected(4, true);  // the last missing one
    EXPECT_TRUE(holder.isAllSelected());
    holder.onChangeSelected(5, false);  // past the last: ignored
    EXPECT_TRUE(holder.isAllSelected());
}

TEST(DayServiceListProvidersTest, TheListsStartEmptyAndTheQueueRowWritesTheColumnsKeys) {
    his::DayServicePatientListProvider list;
    his::DayServiceQueueProvider queue;
    EXPECT_TRUE(list.rows().empty());
    EXPECT_TRUE(queue.rows().empty());
    QSignalSpy changed(&list, &his::DayServicePatientListProvider::changed);
    list.fetchDayCardQueues();
    // The signal is sent even though the list is still empty, so listeners learn that the fetch is
    // over.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(list.rows().empty());

    const auto row = his::DayServiceQueue::fromJson(his::Json::parse(
        R"({"patientFirstName":"Дорж","status":"on_going","patient":{"id":"p1"},"day":"3"})"));
    const his::Json json = row.toJson();
    EXPECT_EQ(json["patientFirstName"], "Дорж");
    EXPECT_EQ(json["patient"]["id"], "p1");
    EXPECT_EQ(json["status"], "on_going");
    // The day is text in the reply and stays text when it is written back, not a number.
    EXPECT_EQ(json["day"], "3");
}

} // namespace finish_provider_test
} // namespace
