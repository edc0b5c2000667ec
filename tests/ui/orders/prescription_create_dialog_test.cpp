// The dosing dialog offscreen: the as-needed field follows the frequency, Dose is read-only with a
// catalogue dose, the route opens with its prefix, and the line comes back whole on Save only.
#include <QLineEdit>
#include <QMenu>

#include "core/store/translator.h"
#include "ui/common/app_autocomplete.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_text_fields.h"
#include "ui/orders/prescription_create_dialog.h"
#include "support/settle.h"
#include "support/widget_fixture.h"

namespace his {

// Holds the dialog under test together with the task that delivers its answer. A test opens the
// dialog, works it through object names, ends it with Save or Cancel and then takes the answer
// with result().
class PrescriptionCreateDialogTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        // The pause is a static setting shared by all buttons of this type in the process. With
        // zero, a test can click again at once, and TearDown sets 1000 again for the tests that
        // follow.
        AppSolidButton::setPauseMs(0);
    }
    void TearDown() override {
        AppSolidButton::setPauseMs(1000);
        WidgetFixture::TearDown();
    }

    // A complete prescription line. The drug is a nested record whose name becomes the title, and
    // odooId, infuseRate and drugPrescriptionType are there to come back untouched. quantity is
    // left out, so a value in the answer was worked out by the dialog.
    static FormValues line() {
        return FormValues{{"drug", Json{{"id", "7"}, {"name", "Paracetamol"}}},
                          {"odooId", Json(7)},
                          {"dose", "500mg"},
                          {"frequency", "TID"},
                          {"duration", "7 days"},
                          {"durationKey", "7_days"},
                          {"routeOfAdministration", "Oral"},
                          {"priority", "Routine"},
                          {"infuseRate", "5ml/h"},
                          {"drugPrescriptionType", "rx_red"}};
    }

    // Replaces both the dialog and the task, so the previous dialog must have been ended and its
    // answer taken first. The helpers below act on the latest dialog.
    PrescriptionCreateDialog* open(const FormValues& values) {
        dialog = new PrescriptionCreateDialog(window(), values);
        task.emplace(showModal(dialog));
        test::settle();
        return dialog;
    }

    template <class W> W* find(const char* name) { return dialog->findChild<W*>(QString::fromLatin1(name)); }

    void choose(const char* name, const QString& value) {
        auto* box = find<AppDropdown>(name);
        ASSERT_TRUE(box);
        // Menu actions carry labels and not values, so the value is first translated to its label.
        // A value that is not offered leaves the label empty.
        QString label;
        for (const auto& item : box->items())
            if (item.value == value) label = item.label;
        box->openMenu();
        ASSERT_TRUE(box->menu());
        for (QAction* action : box->menu()->actions())
            if (action->text() == label) {
                // Triggering may change the menu, so the loop stops right after it.
                action->trigger();
                break;
            }
        test::settle();
    }

    void click(const char* name) {
        QTest::mouseClick(find<QWidget>(name), Qt::LeftButton);
        test::settle();
    }

    // Moves the task out, so it can be called once for each open(). It waits for the dialog to
    // finish, so Save or Cancel must have ended it first. After Cancel there is no value.
    std::optional<FormValues> result() { return PrescriptionCreateDialog::valuesOf(QCoro::waitFor(std::move(*task))); }

    PrescriptionCreateDialog* dialog = nullptr;
    std::optional<QCoro::Task<std::optional<QVariant>>> task;
};

TEST_F(PrescriptionCreateDialogTest, TheAsNeededFieldFollowsPrnAndBlocksSaveOnlyWhileShown) {
    open(line());
    EXPECT_EQ(dialog->title(), "Paracetamol");
    EXPECT_FALSE(find<AppAutoCompleteAsync>("prescriptionPrn"));
    choose("prescriptionFrequency", "PRN");
    auto* prn = find<AppAutoCompleteAsync>("prescriptionPrn");
    ASSERT_TRUE(prn);
    // The as-needed field is shown but empty, so Save leaves the dialog open and marks the field.
    click("prescriptionCreateSave");
    EXPECT_FALSE(task->isReady());
    EXPECT_FALSE(prn->errorMessage().isEmpty());

    // Another frequency removes the field together with its error, and Save goes through.
    choose("prescriptionFrequency", "BID");
    EXPECT_FALSE(find<AppAutoCompleteAsync>("prescriptionPrn"));
    click("prescriptionCreateSave");
    ASSERT_TRUE(task->isReady());
    const auto values = result();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->find("frequency")->json(), "BID");
    // Twice a day for 7 days gives 2 x 7 = 14.
    EXPECT_EQ(values->find("quantity")->json(), 14.0);
}

TEST_F(PrescriptionCreateDialogTest, DoseIsReadOnlyWithACatalogueDoseAndRequiredWithout) {
    struct Case {
        const char* name;
        Json dose;
        bool readOnly;
        QString shown;
    };
    // A dose that holds something locks the field, be it text or the number 5, which is shown as
    // "5". A null or empty dose leaves it open for typing and makes it required.
    for (const Case& c : {Case{"catalogue dose", "500mg", true, "500mg"}, Case{"no dose", Json(), false, ""},
                          Case{"empty dose", "", false, ""}, Case{"number dose", 5, true, "5"}}) {
        SCOPED_TRACE(c.name);
        FormValues values = line();
        values.set("dose", c.dose);
        open(values);
        auto* dose = find<AppFormField>("prescriptionDose");
        ASSERT_TRUE(dose);
        auto* input = qobject_cast<QLineEdit*>(dose->editor()->input());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->isReadOnly(), c.readOnly);
        EXPECT_EQ(dose->text(), c.shown);
        click("prescriptionCreateSave");
        if (c.readOnly) {
            EXPECT_TRUE(task->isReady());
            (void)result();
            // The answer has been taken, so the next case can open a new dialog.
            continue;
        }
        EXPECT_FALSE(task->isReady());
        EXPECT_EQ(dose->errorMessage(), AppFormField::requiredMessage(translate("Dose")));
        // Save was refused, so Cancel has to end this dialog before the next case opens one.
        click("prescriptionCreateCancel");
        EXPECT_FALSE(result());
    }
}

TEST_F(PrescriptionCreateDialogTest, TheRouteOpensPrefixedAndUnhandledKeysComeBackUnchanged) {
    open(line());
    auto* route = find<AppDropdown>("prescriptionRoute");
    ASSERT_TRUE(route && route->shownOption());
    // The line came in with "Oral", and the dialog matched it to the option whose value has the
    // prefix.
    EXPECT_EQ(route->shownOption()->value, "Drug_Oral");
    EXPECT_FALSE(find<QWidget>("prescriptionInfusionRow")->isVisible());
    click("prescriptionCreateSave");
    const auto values = result();
    ASSERT_TRUE(values);
    EXPECT_EQ(values->find("routeOfAdministration")->json(), "Drug_Oral");
    EXPECT_EQ(values->find("odooId")->json(), 7);
    // The infusion row is hidden for this route, yet the stored rate is kept.
    EXPECT_EQ(values->find("infuseRate")->json(), "5ml/h");
    EXPECT_EQ(values->find("drugPrescriptionType")->json(), "rx_red");
    // Three times a day for 7 days gives 3 x 7 = 21.
    EXPECT_EQ(values->find("quantity")->json(), 21.0);

    // Opens the saved line again to show that a value that already has the prefix does not get a
    // second one.
    open(*values);
    EXPECT_EQ(find<AppDropdown>("prescriptionRoute")->shownOption()->value, "Drug_Oral");
    click("prescriptionCreateCancel");
    EXPECT_FALSE(result());
}

} // namespace his
