// The physiotherapy patient details and the finished-patient list driven through their widgets:
// the sample plan's ten day cards and their services, the header blocks without a patient, the
// document buttons, the read-only vital signs under the sample mark, and the finished list's
// columns, empty grid and double click.
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/router.h"
#include "core/app/table/table_meta.h"
#include "core/app/table/table_row.h"
#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "core/store/asset_root.h"
#include "core/store/color_tables.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/profile/info_header.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"
#include "ui/day_service/physio_therapy_details_screen.h"
#include "ui/day_service/physio_therapy_finished_patient_screen.h"

namespace physio_details_screen_test {

using his::test::StubReply;

// The route that the fixture opens before each test. The tests compare against it both when a
// press must leave the route alone and when a double click must lead to it.
constexpr const char* kPath = "/physio-therapy-patient-details";

// Each test starts with the details route open but no screen placed. The test places its own
// screen, so it can fix the clock or change the route first.
class PhysioTherapyDetailsScreenTest : public his::test::RoutedScreenFixture {
protected:
    // The base set-up runs first, so the route is opened on a fixture that is already built.
    void SetUp() override {
        RoutedScreenFixture::SetUp();
        openAt(QString::fromLatin1(kPath));
    }
    // Collects the header blocks of one line as "label=value". Blocks are found by name, the
    // line's own object name plus "Block0", "Block1" and so on, and the walk ends at the first
    // number that is missing. A gap in the numbering would therefore hide the later blocks. A
    // block without a value gives a text that ends in "=". The line must not be null.
    static QStringList blockTexts(QWidget* line) {
        QStringList out;
        for (int i = 0;; ++i) {
            auto* block = line->findChild<his::InfoHeader*>(line->objectName() + QStringLiteral("Block%1").arg(i));
            if (!block) break;
            out << block->labelText() + QLatin1Char('=') + block->valueText();
        }
        return out;
    }
    // Presses the widget and lets the events run, so the caller can check the result on its next
    // line. On null the assertion leaves only this helper: the failure is recorded and the test
    // goes on.
    static void click(QWidget* w) {
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
        his::test::settle();
    }
};

TEST_F(PhysioTherapyDetailsScreenTest, TenDayCardsFromTheOpeningMomentEachListingBothServices) {
    // The clock has to be fixed before the screen is placed, because the card titles are counted
    // from the moment of opening. The seconds do not appear in them: 08:20:33 is shown as 08:20.
    const his::ScopedClock clock(his::DateTime::local(2026, 12, 21, 8, 20, 33));
    auto* screen = placeScreen<his::PhysioTherapyPatientDetailsScreen>();
    const auto& cards = screen->dayCards();
    // The size check is fatal because front() and back() below need at least one card.
    ASSERT_EQ(cards.size(), 10u);
    // Returns every label that starts with "Day ", not just the first. Comparing with a
    // one-element list thus also fails when a card has no title or two of them.
    const auto titleOf = [](QWidget* card) {
        QStringList texts;
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("Day "))) texts << label->text();
        return texts;
    };
    EXPECT_EQ(titleOf(cards.front()), QStringList{QStringLiteral("Day 1 (2026/12/21 08:20)")});
    // Day n is the opening day plus n - 1, so Day 10 falls on 21 + 9 = 30 December, at the same
    // time of day.
    EXPECT_EQ(titleOf(cards.back()), QStringList{QStringLiteral("Day 10 (2026/12/30 08:20)")});
    for (std::size_t i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        auto* tile = cards[i]->findChild<his::ServiceListTile*>();
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->serviceLines(),
                  (QStringList{QStringLiteral("1: Asthma Management"), QStringLiteral("2: Pulmonary Rehabilitation")}));
        QStringList labels;
        for (const QLabel* label : tile->findChildren<QLabel*>(QStringLiteral("physioServiceLabel")))
            labels << label->text();
        // The five captions of one service with nothing after the colon: the sample services carry
        // only a name.
        const QStringList empty{QStringLiteral("Ward type: "), QStringLiteral("Service type: "),
                                QStringLiteral("Service done by: "), QStringLiteral("Service notes: "),
                                QStringLiteral("Status: ")};
        // Two services with five captions each make ten labels, the second service's after the
        // first's.
        EXPECT_EQ(labels, empty + empty);
        for (int k = 1; k <= 2; ++k) {
            // The button name joins the card's index, counted from 0, and the service's number,
            // counted from 1. The first service of Day 1 is "physioServiceView:0:1" and the second
            // of Day 10 is "physioServiceView:9:2".
            auto* view = tile->findChild<his::AppSolidButton*>(QStringLiteral("physioServiceView:%1:%2").arg(i).arg(k));
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->text(), QStringLiteral("View"));
        }
    }
    // The sideways list of days keeps the window's width.
    EXPECT_LE(screen->width(), 1280);
}

TEST_F(PhysioTherapyDetailsScreenTest, TheHeaderShowsNoPatientTheWardTypeAndThePlanAndSaysItIsASample) {
    // At 23:05 the start must still be the local 25th. The plan's ten days then run over the
    // year's end.
    const his::ScopedClock clock(his::DateTime::local(2026, 12, 25, 23, 5));
    auto* screen = placeScreen<his::PhysioTherapyPatientDetailsScreen>();
    auto* mark = screen->findChild<QLabel*>(QStringLiteral("physioDetailsSampleData"));
    ASSERT_NE(mark, nullptr);
    // In Qt a widget counts as visible only when its ancestors are shown too, so this also proves
    // that the screen is on display.
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->text(), his::translate("Sample_data"));
    // Without a patient the captions stay and their values are empty. The ward type is the one
    // block here with a value.
    EXPECT_EQ(blockTexts(screen->findChild<QWidget*>(QStringLiteral("physioDetailsPatient"))),
              (QStringList{QStringLiteral("Gender:="), QStringLiteral("Age:="), QStringLiteral("Health record No.:="),
                           QStringLiteral("Ward type:=Rehabilitation"), QStringLiteral("Diagnosis:=")}));
    // The end date is the start plus the length: 25 December plus 10 days is 4 January 2027. That
    // is one day after the tenth card's date, which is the start plus 9.
    EXPECT_EQ(blockTexts(screen->findChild<QWidget*>(QStringLiteral("physioDetailsPlan"))),
              (QStringList{QStringLiteral("Start date:=2026-12-25"), QStringLiteral("End date:=2027-01-04"),
                           QStringLiteral("Length of duration:=10"), QStringLiteral("Episode of care status:=Active")}));
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("physioDetailsPractitioner")), nullptr);
    EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("physioDetailsProfileCard")), nullptr);

    // Nothing stands behind the questionnaire; the consent form opens as a page.
    auto* questionary = screen->findChild<his::AppSolidButton*>(QStringLiteral("physioDetailsQuestionary"));
    ASSERT_NE(questionary, nullptr);
    EXPECT_TRUE(questionary->isButtonDisabled());
    // The disabled button is pressed all the same, to prove that the route does not move.
    click(questionary);
    EXPECT_EQ(app().router().state().path, QString::fromLatin1(kPath));
    click(screen->findChild<his::AppSolidButton*>(QStringLiteral("physioDetailsConsentForm")));
    EXPECT_EQ(app().router().state().path, QStringLiteral("/consentForm"));
}

TEST_F(PhysioTherapyDetailsScreenTest, ViewShowsTheFixedVitalSignsReadOnlyUnderTheSampleMarkWithPrintDisabled) {
    auto* screen = placeScreen<his::PhysioTherapyPatientDetailsScreen>();
    // Card index 9 and service 2: the last View button of the plan.
    click(screen->findChild<his::AppSolidButton*>(QStringLiteral("physioServiceView:9:2")));
    his::PhysioTherapyVitalSignDialog* dialog = nullptr;
    // A dialog that never shows leaves it null, which the next line checks.
    (void)his::test::waitFor([&] {
        // The dialog is a window of its own, so it is looked up among the shown top-level widgets
        // and not among the screen's children.
        dialog = his::test::shownTopLevel<his::PhysioTherapyVitalSignDialog>(QStringLiteral("physioVitalSignDialog"));
        return dialog != nullptr;
    }, 3000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), his::translate("Vital_sign"));
    auto* mark = dialog->findChild<QLabel*>(QStringLiteral("physioVitalSignSampleData"));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible());

    // The order must follow the form's fields. The first text of a pair only names the field in a
    // failure message; the second is the value compared.
    const char* expected[][2] = {{"BP", "90"}, {"Pulse", "120"}, {"Respiratory_rate", "90"}, {"Temperature", "37"},
                                 {"SpO2", "50"}};
    his::AppFormGenerator* form = dialog->form();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i][0]);
        // The form has two fields to a row. Index 3 is row 1, position 1, and index 4 is row 2,
        // position 0.
        QWidget* renderer = form->row(i / 2)->renderer(i % 2);
        ASSERT_NE(renderer, nullptr);
        auto* field = renderer->findChild<his::AppFormField*>();
        ASSERT_NE(field, nullptr);
        QLineEdit* line = field->editor()->lineEdit();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->text(), QString::fromLatin1(expected[i][1]));
        // Either way of blocking input is accepted here. The typing below checks the effect
        // itself.
        EXPECT_TRUE(line->isReadOnly() || !line->isEnabled());
        // Typing changes nothing.
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("5"));
        EXPECT_EQ(line->text(), QString::fromLatin1(expected[i][1]));
    }
    his::AppSolidButton* print = dialog->printButton();
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isButtonDisabled());
    EXPECT_EQ(print->toolTip(), his::translate("Not_available"));
    click(print);
    EXPECT_TRUE(dialog->isVisible()) << "nothing is printed, and the press reports nothing";
}

TEST_F(PhysioTherapyDetailsScreenTest, TheFinishedListOpensEmptyWithTheListsColumnsAndStatusColours) {
    // SetUp has already opened the details route. Without this move the path check at the end
    // would hold even if the double click did nothing.
    app().router().go(QStringLiteral("/physio-therapy-finished-patient-list"));
    his::test::settle();
    auto* screen = placeScreen<his::PhysioTherapyFinishedPatientScreen>();
    EXPECT_TRUE(screen->provider().finished().empty());
    ASSERT_NE(screen->table(), nullptr);
    EXPECT_EQ(screen->table()->model().rowCount(), 0);
    const auto& meta = *screen->meta();
    EXPECT_EQ(meta.type, his::EnumTableType::full);
    EXPECT_TRUE(meta.showSearch);
    EXPECT_TRUE(meta.showPagination);
    EXPECT_FALSE(meta.showSummary);
    EXPECT_EQ(meta.itemCount, 10);
    std::vector<std::string> keys;
    std::vector<std::string> labels;
    // The keys and labels are gathered in the order of the columns, so the two comparisons below
    // fix the order as well as the names.
    for (const auto& [number, column] : meta.columns) {
        keys.push_back(column.key);
        labels.push_back(column.label);
        EXPECT_FALSE(column.editable) << column.key;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"appointment/dateTime", "patient/rdNumber", "patient/fullName",
                                              "patient/age", "patient/gender", "type", "total", "current", "status"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Booking_time", "National_id", "Patient_name", "Age", "Gender",
                                                "Ward_type", "Total_no_of_episode", "Current_no_of_episode",
                                                "Episode_care_status"}));
    // The status column is the last one, as the key list above has just shown.
    const his::AppTableColumnMeta& status = meta.columns.back().column;
    EXPECT_EQ(status.type, his::EnumTableColumnType::status);
    EXPECT_EQ(status.labels.size(), 0u);
    // The result is an optional colour. The statuses are asked for in upper and lower case, and
    // both spellings must find their entry.
    const auto colour = [&](const char* value) { return his::colorOfLowered(status.colors, QString::fromLatin1(value)); };
    EXPECT_EQ(colour("CANCELLED"), his::material::kRed);
    EXPECT_EQ(colour("entered_in_error"), his::material::kRed);
    EXPECT_EQ(colour("ACTIVE"), his::material::kAmber);
    EXPECT_EQ(colour("FINISHED"), his::material::kGreen);
    // For these three only the presence of a colour is checked, not which one it is.
    EXPECT_TRUE(colour("onhold").has_value());
    EXPECT_TRUE(colour("waitlist").has_value());
    EXPECT_TRUE(colour("planned").has_value());

    // A double click opens the details, with no argument.
    ASSERT_TRUE(static_cast<bool>(meta.onDoubleTap));
    // The handler is called directly with an empty row, so no mouse event and no filled grid are
    // needed.
    meta.onDoubleTap(his::TableRow::of(his::PhysioTherapy{}));
    his::test::settle();
    EXPECT_EQ(app().router().state().path, QString::fromLatin1(kPath));
    EXPECT_FALSE(app().router().state().extra.isValid());
}

} // namespace physio_details_screen_test
