// The waiting-room board's widgets over the stub: the called patients and their removal once an
// in-service ticket is processed after the called load, the row colours, the total, the group
// call list and the large number of the "individual" board.
#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QVariantAnimation>

#include "core/base/clock.h"
#include "core/net/picture_cache.h"
#include "core/store/env.h"
#include "core/store/translator.h"
#include "support/narrow_frame.h"
#include "support/picture_language.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/table/status_card.h"
#include "ui/reception/reception_queue_list_screen.h"
#include "ui/theme/reception_board_palette.h"

namespace his {
namespace {

using test::StubReply;
namespace boardPalette = theme::receptionBoard;

// The board sends two searches to each of these paths, one for the called entries and one for the
// list. The path alone does not tell them apart, so answer() also looks at the request body.
constexpr const char* kBoardAppointmentSearch = "/appointment/appointment/search";
constexpr const char* kBoardQueueSearch = "/queue/queue-entry/search";

// Gives two JSON members without enclosing braces, to be spliced into an appointment or ticket:
// the caller writes the comma before them and the closing brace after. The id goes in twice, as
// patientId and as the nested patient's id, so both name the same patient.
std::string boardPatient(const std::string& id, const std::string& code) {
    return R"("patientId":")" + id + R"(","patient":{"id":")" + id + R"(","code":")" + code + R"("})";
}

// The rows must already be joined by commas. An empty string gives a valid page with an empty data
// array, which is why tests pass "" for a search that should find nothing.
std::string boardPage(const std::string& rows) { return R"({"data":[)" + rows + "]}"; }

// A plain text search of the body, not a JSON parse. The quotes belong to the pattern, so a longer
// word that merely contains CALLING does not match.
bool isBoardCalledSearch(const test::RecordedRequest& r) { return r.body.find("\"CALLING\"") != std::string::npos; }

// Tests call answer() first and then open(), because the board sends its searches without further
// prompting once it is opened. A test that opens several boards resets the window between them.
class ReceptionQueueListScreenTest : public test::ServerFixture {
protected:
    // Holds the time at 08:00 on 1 May 2024, so the text of the rebuilt label can be compared
    // exactly.
    ScopedClock clock{DateTime::local(2024, 5, 1, 8, 0)};
    std::unique_ptr<QMainWindow> window;
    // Not owned here: the window is its Qt parent and deletes it. The pointer dangles after
    // window.reset() until the next board is opened.
    ReceptionQueueListScreen* screen = nullptr;

    void TearDown() override {
        // The board goes before the base fixture tears down, so no widget is left that could still
        // turn to the stub.
        window.reset();
        test::settle();
        ServerFixture::TearDown();
    }
    // Answers the called and the list searches of both paths; a list answer may come late.
    void answer(std::string calledAppointments, std::string appointments, std::string calledTickets,
                std::string tickets, std::chrono::milliseconds ticketDelay = {}) {
        // The strings are captured by copy because the handler runs when a request arrives, long
        // after answer() has returned and its parameters are gone.
        stub->on("POST", kBoardAppointmentSearch, [calledAppointments, appointments](const test::RecordedRequest& r) {
            return StubReply::json(boardPage(isBoardCalledSearch(r) ? calledAppointments : appointments));
        });
        stub->on("POST", kBoardQueueSearch, [calledTickets, tickets, ticketDelay](const test::RecordedRequest& r) {
            // The called search is answered at once and only the list reply is delayed. With a
            // delay, a test can see the board after the called load but before the tickets.
            if (isBoardCalledSearch(r)) return StubReply::json(boardPage(calledTickets));
            StubReply reply = StubReply::json(boardPage(tickets));
            reply.delay = ticketDelay;
            return reply;
        });
    }
    // With wait set to false the replies are still outstanding on return, so the caller can check
    // the state in between and then wait itself. A failed ASSERT in here leaves only this helper,
    // not the test that called it.
    void open(const std::string& env, bool wait = true) {
        // Loaded before the screen is built, with the stub as the server. The env argument is
        // appended as further lines, so each setting in it ends with a newline.
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\n" + env);
        window = std::make_unique<QMainWindow>();
        window->resize(1600, 900);
        screen = new ReceptionQueueListScreen(
            [] { return std::optional<Practitioner>(Practitioner::fromJson(Json::parse(R"({"id":"p1","voided":false})"))); },
            window.get());
        window->setCentralWidget(screen);
        window->show();
        if (wait) {
            ASSERT_TRUE(waitForReplies());
            test::settle();
        }
    }
};

TEST_F(ReceptionQueueListScreenTest, AnInServiceTicketTakesItsPatientOffTheCallListOnceProcessedAfterTheCall) {
    // Patient P-1 is called through appointment a1 and is also in service through ticket q1, while
    // P-2 is only called, through q9. The 400 ms delay makes q1 arrive after both calls are on the
    // board.
    answer(R"({"id":"a1","status":"CALLING",)" + boardPatient("pat-1", "P-1") + R"(,"location":{"id":"l5","name":"Room 5"}})",
           "", R"({"id":"q9","status":"CALLING",)" + boardPatient("pat-2", "P-2") + "}",
           R"({"id":"q1","status":"IN_SERVICE","priority":3,)" + boardPatient("pat-1", "P-1") + "}",
           std::chrono::milliseconds(400));
    open("RECEPTION_QUEUE_TYPE=group\n", false);
    // Two patients, one from each path, must be there before the late ticket arrives. Waiting for
    // all replies here would skip this state.
    ASSERT_TRUE(test::waitFor([&] { return screen->state().calledPatients().size() == 2; }));
    test::settle();
    ASSERT_TRUE(screen->callList()->isVisible());
    const auto lines = screen->callLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->text(), QStringLiteral("Patient P-1, please come in to room Room 5"));
    // Ticket q9 has no location, so the sentence ends after "room " with its trailing space.
    EXPECT_EQ(lines[1]->text(), QStringLiteral("Patient P-2, please come in to room "));
    EXPECT_FALSE(screen->calledBox()->isVisible()) << "no large number on a group board";

    // Now the delayed list reply is in. Its ticket q1 moves P-1 from the called patients to those
    // in service, and one call line remains, for P-2.
    ASSERT_TRUE(waitForReplies());
    test::settle();
    ASSERT_EQ(screen->state().calledPatients().size(), 1u);
    EXPECT_EQ(screen->state().calledPatients()[0].code, "P-2");
    ASSERT_EQ(screen->callLines().size(), 1u);
    ASSERT_EQ(screen->state().inServicePatients().size(), 1u);
    EXPECT_EQ(screen->state().inServicePatients()[0].code, "P-1");
}

TEST_F(ReceptionQueueListScreenTest, RowsTakeTheirStatusColoursAndTheTotalCountsBothLists) {
    // Appointment a1 has a room and a slot, a2 has neither, and the single ticket is on hold. The
    // total is therefore 2 + 1 = 3.
    answer("", R"({"id":"a1","status":"IN_SERVICE",)" + boardPatient("pat-1", "P-1") +
                   R"(,"location":{"id":"l1","name":"Room 1"},"appointmentSlot":{"id":"s1","startDateTime":"2024-05-01T09:30:00"}},)"
                   R"({"id":"a2","status":"BOOKED",)" + boardPatient("pat-2", "P-2") + "}",
           "", R"({"id":"q1","status":"ON_HOLD","priority":4,)" + boardPatient("pat-3", "P-3") + "}");
    open("RECEPTION_QUEUE_TYPE=group\n");
    EXPECT_EQ(screen->totalLabel()->text(), QStringLiteral("3"));
    const auto appointments = screen->appointmentRows();
    ASSERT_EQ(appointments.size(), 2u);
    EXPECT_EQ(appointments[0]->fill(), QColor::fromRgba(boardPalette::inServiceFill));
    EXPECT_EQ(appointments[0]->textColor(), QColor::fromRgba(boardPalette::onFilled));
    // An invalid QColor means that the row has no fill of its own, as expected for a booked
    // appointment.
    EXPECT_FALSE(appointments[1]->fill().isValid());
    QStringList texts;
    for (QLabel* label : appointments[0]->findChildren<QLabel*>()) texts << label->text();
    // The order matters as well as the texts: the slot's start as hours and minutes, the room's
    // name, then the patient code behind a "#".
    EXPECT_EQ(texts, (QStringList{QStringLiteral("09:30"), QStringLiteral("Room 1"), QStringLiteral("#P-1")}));
    const auto tickets = screen->queueRows();
    ASSERT_EQ(tickets.size(), 1u);
    EXPECT_EQ(tickets[0]->fill(), QColor::fromRgba(boardPalette::onHoldFill));
    EXPECT_EQ(tickets[0]->textColor(), QColor::fromRgba(boardPalette::onFilled));
    auto* status = tickets[0]->findChild<StatusCard*>();
    ASSERT_TRUE(status);
    // The status card inside the row takes the row's text colour, so it is checked apart from the
    // row itself.
    EXPECT_EQ(status->color(), QColor::fromRgba(boardPalette::onFilled));
    EXPECT_FALSE(screen->rebuiltLabel()->text().isEmpty());
    EXPECT_EQ(screen->rebuiltLabel()->text(), QStringLiteral("2024-05-01 08:00"));
}

TEST_F(ReceptionQueueListScreenTest, TheLargeNumberOnlyOnAnIndividualBoard) {
    // An absent setting counts as "individual". A value that is neither of the two known ones,
    // here "lobby", shows neither the large number nor the call list.
    struct Case {
        const char* env;
        bool number;
    } cases[] = {{"", true}, {"RECEPTION_QUEUE_TYPE=individual\n", true}, {"RECEPTION_QUEUE_TYPE=group\n", false},
                 {"RECEPTION_QUEUE_TYPE=lobby\n", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        answer(R"({"id":"a1","status":"CALLING",)" + boardPatient("pat-1", "P-7") + "}", "", "", "");
        open(c.env);
        EXPECT_EQ(screen->calledBox()->isVisible(), c.number);
        EXPECT_EQ(screen->callList()->isVisible(), !c.number && std::string(c.env).find("group") != std::string::npos);
        // The number's text is filled in on every kind of board; only the visibility of its box
        // differs. The called patient does not count in the total, which stays 0.
        EXPECT_EQ(screen->calledNumber()->text(), QStringLiteral("P-7"));
        EXPECT_EQ(screen->totalLabel()->text(), QStringLiteral("0"));
        EXPECT_TRUE(screen->appointmentRows().empty());
        // Takes this case's board down before open() overwrites both the window and the screen
        // pointer.
        window.reset();
        test::settle();
    }
}

TEST_F(ReceptionQueueListScreenTest, TheCarouselAsksForNothingWithoutFilesAndSizesFromTheWindow) {
    answer("", "", "", "");
    open("");
    EXPECT_EQ(screen->carousel()->pageCount(), 0);
    // The width is cut to a whole number: 1600 * 0.32 = 512. The card's height below is likewise
    // 0.76 of the window's, 684 at a height of 900.
    EXPECT_EQ(screen->rightPanel()->width(), int(1600 * 0.32));
    EXPECT_EQ(screen->carouselCard()->height(), int(window->height() * 0.76));
    // rfind with position 0 tests only the start of the path, so npos means that it does not begin
    // with "/file/".
    for (const auto& r : stub->requests()) EXPECT_EQ(r.path.rfind("/file/", 0), std::string::npos) << r.path;
    // A picture that cannot be loaded shows the error icon.
    QTemporaryDir cache;
    // The folder is a static setting. An empty temporary one keeps a picture cached elsewhere from
    // standing in for the failed download.
    PictureCache::setFolder(cache.path());
    answer("", "", "", "");
    window.reset();
    // Two names are listed but the carousel gets one page: the name with a path in it is left out.
    open("RECEPTION_FILE_IDS=missing.png,../secret\n");
    ASSERT_EQ(screen->carousel()->pageCount(), 1);
    // The picture loads asynchronously, so the phase is compared only after it has left loading.
    ASSERT_TRUE(test::waitFor([&] { return screen->carousel()->pageAt(0)->phase() != BoardCarouselPage::Phase::loading; }));
    EXPECT_EQ(screen->carousel()->pageAt(0)->phase(), BoardCarouselPage::Phase::failed);
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/missing.png").size(), 1u);
    window.reset();
    // Undone while the temporary directory still exists, since the setting would outlast it and
    // reach later tests.
    PictureCache::setFolder({});
}

// The board's fixed texts in each interface language: the Mongolian ones word for word.
TEST_F(ReceptionQueueListScreenTest, TheFixedTextsAreInTheInterfaceLanguage) {
    struct Case {
        const char* language;
        // The first text is expected on a group board, the second on an individual one and the
        // third on both.
        QString line, called, unit;
    } cases[] = {
        {"en", QStringLiteral("Patient P-1, please come in to room 105"), QStringLiteral("please come in"),
         QStringLiteral("patients waiting")},
        {"mn", QStringLiteral("P-1 -дугаартай үйлчлүүлэгч орно уу 105 өрөөнд орно уу"),
         QStringLiteral("дугаартай үйлчлүүлэгч орно уу"), QStringLiteral("үйлчлүүлэгч байна")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Set before the board is built. The translator is shared by the whole process, so English
        // is put back at the end.
        Translator::instance().setLanguage(QString::fromLatin1(c.language));
        const std::string called = R"({"id":"c1","status":"CALLING",)" + boardPatient("pat-1", "P-1") +
                                   R"(,"location":{"id":"l5","name":"105"}})";
        for (const char* mode : {"group", "individual"}) {
            answer(called, "", "", "");
            open(std::string("RECEPTION_QUEUE_TYPE=") + mode + "\n");
            QStringList shown;
            // Hidden labels are left out, because the tree holds the widgets of both kinds of
            // board and a text of the wrong kind would otherwise be found too.
            for (QLabel* label : screen->findChildren<QLabel*>())
                if (label->isVisible()) shown << label->text();
            EXPECT_TRUE(shown.contains(c.unit)) << shown.join(u'|').toStdString();
            // One side is made a std::string so that the contents are compared; two char pointers
            // would compare addresses.
            EXPECT_TRUE(shown.contains(mode == std::string("group") ? c.line : c.called)) << shown.join(u'|').toStdString();
            window.reset();
            test::settle();
        }
    }
    Translator::instance().setLanguage("en");
}

// A group board calling eight patients, and an individual one, in the smallest window beside the
// open sidebar: the board lays out inside it, the window keeps its size.
TEST_F(ReceptionQueueListScreenTest, TheBoardFitsTheSmallestWindow) {
    std::string called;
    // Joins eight objects, with a comma before each but the first. The codes run from P-100001 to
    // P-100008, and the long room name makes each line wide.
    for (int i = 1; i <= 8; ++i) {
        if (i > 1) called += ",";
        called += R"({"id":"c)" + std::to_string(i) + R"(","status":"CALLING",)" +
                  boardPatient("pat-" + std::to_string(i), "P-10000" + std::to_string(i)) +
                  R"(,"location":{"id":"l5","name":"Эмчилгээний өрөө 105"}})";
    }
    for (const char* mode : {"group", "individual"}) {
        SCOPED_TRACE(mode);
        answer(called, "", "", "");
        // The steps of open() are repeated here because the window is sized by the narrow frame
        // instead of 1600 by 900. The screen also gets no practitioner, and still loads its called
        // patients.
        Env::loadFromText("BASE_URL=" + stub->baseUrl().toStdString() + "\nRECEPTION_QUEUE_TYPE=" + mode + "\n");
        window = std::make_unique<QMainWindow>();
        screen = new ReceptionQueueListScreen([] { return std::optional<Practitioner>(); }, window.get());
        test::placeInNarrowFrame(*window, screen);
        ASSERT_TRUE(waitForReplies());
        test::settleLayout(window.get());
        ASSERT_EQ(screen->state().calledPatients().size(), 8u);
        // Content whose minimum size exceeds the window would push it larger, which this
        // comparison catches.
        EXPECT_EQ(window->size(), test::kSmallestWindow);
        // The screen's position is mapped into window coordinates, since its own geometry is
        // relative to its parent.
        const QRect board(screen->mapTo(window.get(), QPoint(0, 0)), screen->size());
        EXPECT_TRUE(window->rect().contains(board));
        // An upper bound rather than an equality: in a small window the card may be lower than its
        // share, but not higher.
        EXPECT_LE(screen->carouselCard()->height(), int(window->height() * 0.76));
        EXPECT_EQ(screen->rightPanel()->width(), int(window->width() * 0.32)) << "the panel's share of the window";
        window.reset();
        test::settle();
    }
}

// A group board with called patients, appointments and tickets; with HIS_SNAPSHOT_DIR set it is
// saved as reception-queue-board.png.
TEST_F(ReceptionQueueListScreenTest, APictureOfAGroupBoard) {
    test::usePictureTexts();
    // Covers the different looks in one picture: a call from each path, appointments in service
    // and booked, and tickets on hold and waiting.
    answer(R"({"id":"c1","status":"CALLING",)" + boardPatient("pat-1", "P-100001") + R"(,"location":{"id":"l5","name":"105"}})",
           R"({"id":"a1","status":"IN_SERVICE",)" + boardPatient("pat-4", "P-100004") +
               R"(,"location":{"id":"l1","name":"101"},"appointmentSlot":{"id":"s1","startDateTime":"2024-05-01T09:30:00"}},)"
               R"({"id":"a2","status":"BOOKED",)" + boardPatient("pat-5", "P-100005") +
               R"(,"location":{"id":"l2","name":"102"},"appointmentSlot":{"id":"s2","startDateTime":"2024-05-01T10:00:00"}})",
           R"({"id":"q9","status":"CALLING",)" + boardPatient("pat-2", "P-100002") + R"(,"location":{"id":"l6","name":"106"}})",
           R"({"id":"q1","status":"ON_HOLD","priority":4,)" + boardPatient("pat-3", "P-100003") + R"(,"location":{"id":"l3","name":"103"}},)"
           R"({"id":"q2","status":"WAITING","priority":5,)" + boardPatient("pat-6", "P-100006") + R"(,"location":{"id":"l3","name":"103"}})");
    open("RECEPTION_QUEUE_TYPE=group\n");
    const QImage picture = window->grab().toImage();
    EXPECT_FALSE(picture.isNull());
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    // Without the variable the test still checks that the board can be drawn. The folder must
    // exist, as saving an image does not create it.
    if (!folder.isEmpty()) {
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/reception-queue-board.png")));
    }
}

} // namespace
} // namespace his
