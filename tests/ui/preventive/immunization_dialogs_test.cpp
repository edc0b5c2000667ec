// The immunisation certificate and the vaccination refusal form, driven through their widgets:
// the certificate's columns over an empty grid with its paging bar, the controls that do nothing
// shown disabled, and the refusal form's fill-in lines and relationship choice.
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QImage>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "core/app/dialogs/preventive_dialogs.h"
#include "core/app/table/table_meta.h"
#include "core/store/translator.h"
#include "support/dialog_window_fixture.h"
#include "support/dropdown_choice.h"
#include "support/picture_language.h"
#include "support/recording_ports.h"
#include "support/settle.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/dot_form.h"
#include "ui/common/drawing/app_painter.h"
#include "ui/common/modal_surface.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/screen_ports.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/preventive/immunization_certificate_dialog.h"
#include "ui/preventive/vaccine_enroll_cancel_dialog.h"
#include "ui/theme/theme.h"

namespace {
namespace immunization_dialogs_test {

// Drives the certificate, the discard-reason note and the refusal form as real dialogs over a
// shown window. A test starts a dialog and keeps the task it returns, lets the event loop settle
// so the widgets exist, then works on them by clicks, key presses or direct calls. After the
// dialog closes, a second settle lets the waiting coroutine finish, and only then is the task
// asked whether it is ready. The popup port is shared by the tests, which expect its list to stay
// empty. The picture test changes the theme of the whole application and has to put it back.
class ImmunizationDialogsTest : public his::test::DialogWindowFixture {
protected:
    // The translator is one object for the whole process, so whatever an earlier test loaded is
    // dropped before the window is shown. The expected texts below are therefore raw ones, such as
    // Discard_reason with its underscore.
    void SetUp() override {
        DialogWindowFixture::SetUp();
        his::Translator::instance().clear();
        his::Translator::instance().setLanguage("en");
        showWindow(QSize(1280, 800));
    }
    // Finds a dialog that was opened without handing back a pointer. The cast gives null for other
    // widget types, and the visibility check passes over a closed dialog that has not been deleted
    // yet. With nothing open the result is null, so callers assert on it before use.
    template <class T> static T* openOf() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<T*>(w); found && found->isVisible()) return found;
        return nullptr;
    }
    his::test::RecordingPopupPort popups_;
};

TEST_F(ImmunizationDialogsTest, TheCertificateListsItsColumnsInOrderOverAnEmptyPagedGrid) {
    struct Expected {
        int id;
        const char* key;
        const char* label;
        // An empty width means that the column declares none; departmentName is the one row here
        // that has no number.
        std::optional<double> width;
        his::EnumTableColumnType type;
    };
    using K = his::EnumTableColumnType;
    // The order of the rows is the order on screen, not that of the ids: 8 stands before 7, 10
    // before 9, and 1 is not used. The key dateCreated appears twice, once typed as a date and
    // once as a time, so a key alone does not identify a column.
    const std::vector<Expected> expected{
        {0, "vacName", "Vaccine name", 110, K::string},
        {2, "dosName", "Dose name", 100, K::string},
        {3, "vaccineLot", "Vaccine lot", 100, K::string},
        {4, "dose", "Dose", 70, K::string},
        {5, "body", "Body", 90, K::string},
        {6, "dateCreated", "Administered date", 185, K::date},
        {8, "dateCreated", "Administered time", 185, K::time},
        {7, "departmentName", "Department name", std::nullopt, K::string},
        {10, "vaccinatorDepartmentName", "Department name", 135, K::string},
        {9, "vaccinatorName", "Vaccinator name", 135, K::string},
        {11, "reaction", "Reaction", 100, K::string},
        {12, "whereImmunization", "Immunization_hospital", 220, K::string},
        {13, "manuallyInserted", "Manually_inserted", 140, K::string},
        {14, "", "", 40, K::action},
    };
    const auto meta = his::ImmunizationCertificateDialog::tableMeta(0);
    // A fatal check, because the loop below uses one index for both lists and would read past the
    // shorter one.
    ASSERT_EQ(meta->columns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& column = meta->columns[i];
        EXPECT_EQ(column.number, expected[i].id);
        EXPECT_EQ(column.column.key, expected[i].key);
        EXPECT_EQ(column.column.label, expected[i].label);
        EXPECT_EQ(column.column.width, expected[i].width);
        EXPECT_EQ(column.column.type, expected[i].type);
    }
    EXPECT_EQ(meta->type, his::EnumTableType::full);
    EXPECT_EQ(meta->itemCount, 15);
    EXPECT_EQ(meta->rowHeight, 34);
    EXPECT_TRUE(meta->showPagination);
    EXPECT_FALSE(meta->fetch);
    // These indexes are positions, not ids: position 11 is whereImmunization with id 12, and
    // position 12 is manuallyInserted with id 13. The style is tested first so that an absent one
    // fails the check instead of being dereferenced.
    ASSERT_TRUE(meta->columns[11].column.style && meta->columns[11].column.style->color);
    EXPECT_TRUE(meta->columns[12].column.cellBuilder);

    // Opened by name with the profile on a later page: still no rows, the paging bar shown.
    his::DialogRegistry registry(window_.get());
    his::registerImmunizationDialogs(registry);
    // The task is kept in a variable for the last check of this test, which asks whether closing
    // the dialog has completed it.
    auto task = registry.openOver(window_.get(), his::preventive_dialogs::kImmunizationCertificate,
                                  his::Json{{"page", 2}});
    his::test::settle();
    auto* dialog = openOf<his::ImmunizationCertificateDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "View full certificate");
    EXPECT_EQ(dialog->table()->view()->model()->rowCount(), 0);
    ASSERT_NE(dialog->table()->pagination(), nullptr);
    // Visibility is asked relative to the dialog, so the answer depends on the bar and the widgets
    // between it and the dialog, not on whether the window itself is on screen.
    EXPECT_TRUE(dialog->table()->pagination()->isVisibleTo(dialog));
    // Fourteen is the length of the expected list above: the view shows every column of the meta,
    // the unlabelled action column included.
    EXPECT_EQ(dialog->table()->view()->model()->columnCount(), 14);

    // "Convert to Pdf" has no action: disabled, a click closes nothing and shows nothing.
    EXPECT_TRUE(dialog->pdfButton()->isButtonDisabled());
    QTest::mouseClick(dialog->pdfButton(), Qt::LeftButton);
    his::test::settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(popups_.shown.empty());

    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    // The coroutine behind the task resumes from the event loop, so without this settle the task
    // could still be pending when it is checked.
    his::test::settle();
    EXPECT_TRUE(task.isReady());
}

TEST_F(ImmunizationDialogsTest, TheDiscardActionAsksAReasonAndKeepsNothing) {
    // The question is started directly, without a certificate open, so the note found below is the
    // only dialog this test has to deal with.
    auto task = his::ImmunizationCertificateDialog::askDiscardReason(window_.get());
    his::test::settle();
    auto* note = openOf<his::NoteInputDialog>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->title(), "Discard_reason");
    EXPECT_TRUE(note->barrierDismissible());
    // Saved with no text typed: the task still has to complete, and no popup may appear for the
    // empty reason.
    note->save();
    his::test::settle();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(popups_.shown.empty());
}

TEST_F(ImmunizationDialogsTest, TheRefusalFormsLinesAreIndependentAndTheRelationshipSwitches) {
    auto* dialog = new his::VaccineEnrollCancelDialog(window_.get());
    auto task = his::showModal(dialog);
    his::test::settle();
    EXPECT_EQ(dialog->title(), "Cancel");
    EXPECT_TRUE(dialog->barrierDismissible());
    // Either form of absence is accepted: no action row at all, or one that is hidden. The null
    // test must come first, as the second half dereferences the pointer.
    EXPECT_TRUE(dialog->actionRow() == nullptr || !dialog->actionRow()->isVisibleTo(dialog));

    const auto& options = dialog->relationshipOptions();
    // Fatal, since the checks below index up to 2. The values are the digits as strings, and the
    // same strings come back from relationship() after a choice.
    ASSERT_EQ(options.size(), 3u);
    EXPECT_EQ(options[0].label, "Father");
    EXPECT_EQ(options[0].value, QStringLiteral("0"));
    EXPECT_EQ(options[1].value, QStringLiteral("1"));
    EXPECT_EQ(options[2].label, "Guardian");
    EXPECT_EQ(options[2].value, QStringLiteral("2"));
    // Nothing is preselected, so an untouched form can be told apart from one where Father, value
    // 0, was chosen.
    EXPECT_FALSE(dialog->relationship());

    // Twenty-six fill-ins, each a dotted input 36 high; typing into one leaves the rest as they were.
    const auto& lines = dialog->fillIns();
    // The count also guards the fixed positions used below, 16 and 23; a line added or removed
    // before them shifts both.
    ASSERT_EQ(lines.size(), 26u);
    EXPECT_EQ(lines.front()->label()->text(), QStringLiteral("1.Мэдээлсэн байгууллага"));
    EXPECT_EQ(lines.front()->input()->width(), 160);
    EXPECT_EQ(lines.front()->input()->height(), 36);
    EXPECT_TRUE(lines.front()->input()->placeholderText().startsWith(QStringLiteral("....")));
    // Position 16 is the seventeenth input, though its printed label begins with 6: several inputs
    // share one numbered heading, so the position cannot be read off the label.
    QLineEdit* reason = lines[16]->input();
    EXPECT_EQ(lines[16]->label()->text(), QStringLiteral("6.Тарилгаас татгалзсан шалтгаан/Эцэг, эхийн өгүүлснээр"));
    QTest::keyClicks(reason, QStringLiteral("Allergic"));
    EXPECT_EQ(reason->text(), QStringLiteral("Allergic"));
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (i != 16) {
            EXPECT_TRUE(lines[i]->input()->text().isEmpty()) << i;
        }
    // Typing must not reach the other kinds of field either: the relationship is still unset and
    // the signature has no points.
    EXPECT_FALSE(dialog->relationship());
    EXPECT_TRUE(dialog->signaturePad()->points().empty());
    // The date at the foot shows each input before its label.
    const his::DotForm* year = lines[23];
    // Both x values are compared directly, which shows the order left to right only while input
    // and label share the same parent.
    EXPECT_LT(year->input()->x(), year->label()->x());

    // The option is picked by its label, while the form stores its value: Mother gives 1. The
    // second choice then replaces the first, giving 2, instead of adding to it.
    his::test::chooseOption(dialog->relationshipField(), QStringLiteral("Mother"));
    EXPECT_EQ(dialog->relationship(), QStringLiteral("1"));
    EXPECT_EQ(dialog->relationshipField()->shownText(), "Mother");
    his::test::chooseOption(dialog->relationshipField(), QStringLiteral("Guardian"));
    EXPECT_EQ(dialog->relationship(), QStringLiteral("2"));
    EXPECT_EQ(dialog->relationshipField()->shownText(), "Guardian");
    // The typed reason has to survive both choices, so a change of relationship may not rebuild or
    // clear the lines.
    EXPECT_EQ(reason->text(), QStringLiteral("Allergic"));

    // Choosing a picture is not offered: the box is disabled.
    EXPECT_FALSE(dialog->imageBox()->isEnabled());

    // It closes without claiming anything was saved.
    dialog->leave();
    his::test::settle();
    EXPECT_TRUE(task.isReady());
    EXPECT_TRUE(popups_.shown.empty());
}

TEST_F(ImmunizationDialogsTest, PicturesOfTheCertificateAndTheRefusalForm) {
    his::test::usePictureTexts();
    // An unset variable gives an empty string. The pictures are then still taken and checked for
    // being non-null, but no file is written.
    const QString folder = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
    const auto picture = [&](QWidget* shownWidget, const char* name) {
        // Settling here, before the grab, spares each caller from doing it and lets pending layout
        // and painting finish first.
        his::test::settle();
        const QImage image = shownWidget->grab().toImage();
        EXPECT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(folder + QStringLiteral("/") + QString::fromLatin1(name)));
        }
    };
    auto* certificate = new his::ImmunizationCertificateDialog(window_.get(), 0);
    auto shown = his::showModal(certificate);
    picture(certificate, "immunization-certificate.png");
    // The certificate is closed before the forms are opened, so it does not stay modal beneath
    // them.
    certificate->leave();
    his::test::settle();

    // The paper form under the application's stylesheet of either theme.
    for (const auto& [mode, suffix] : {std::pair{his::EThemeMode::light, "light"}, std::pair{his::EThemeMode::dark, "dark"}}) {
        // The theme is applied before the form is built, so the form is constructed under the
        // theme it is pictured in.
        his::theme::apply(*qApp, mode);
        auto* form = new his::VaccineEnrollCancelDialog(window_.get());
        auto task = his::showModal(form);
        // qPrintable points into a temporary that lives until the end of this statement. That is
        // long enough because picture uses the name before it returns; keeping the pointer for
        // later would not work.
        picture(form, qPrintable(QStringLiteral("vaccine-refusal-form-%1.png").arg(QLatin1String(suffix))));
        // The maximum is read after the first picture has settled the layout. Before that the
        // scroll range might not cover the full height of the form.
        form->scrollArea()->verticalScrollBar()->setValue(form->scrollArea()->verticalScrollBar()->maximum());
        picture(form, qPrintable(QStringLiteral("vaccine-refusal-form-end-%1.png").arg(QLatin1String(suffix))));
        form->leave();
        his::test::settle();
    }
    // Theme and stylesheet belong to the application and would carry over into later tests after
    // the dark round. The stylesheet is cleared last, so that nothing set by the theme remains.
    his::theme::apply(*qApp, his::theme::lightTokens());
    qApp->setStyleSheet(QString());
}

} // namespace immunization_dialogs_test
} // namespace
