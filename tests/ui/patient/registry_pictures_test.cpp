// The quick registration drawer and the citizen-data dialog over the shipped English texts: every
// text they show has a translation; with HIS_SNAPSHOT_DIR set (scripts/snapshot) both are saved as
// pictures there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <QCoroTask>

#include "core/patient/patient.h"
#include "core/store/asset_root.h"
#include "core/store/translator.h"
#include "ui/frame/title_drawer.h"
#include "ui/patient/get_info_from_hur_dialog.h"
#include "ui/patient/quick_registration_drawer.h"
#include "support/settle.h"
#include "support/picture_language.h"
#include "support/widget_fixture.h"

namespace his {
namespace {

// Needs no server: it loads the picture texts, opens a surface over a plain window and reads its
// labels. The window is made after the texts are loaded, and TearDown destroys it before the last
// settle.
class RegistryPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::usePictureTexts();
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1400, 860);
        window_->show();
        test::settle();
    }
    void TearDown() override {
        window_.reset();
        test::settle();
    }
    // Without the variable it returns at once, so an ordinary run spends no time on the wait
    // below.
    static void picture(QWidget* surface, const char* name) {
        const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        if (dir.isEmpty()) return;
        QTest::qWait(400);  // let the drawer slide in
        surface->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
    template <class T> static T* shown(const char* name) { return test::shownTopLevel<T>(QLatin1String(name)); }
    // isVisibleTo() asks whether a label would show with its surface, so labels hidden inside it
    // are left out, as are empty ones.
    static QStringList labels(QWidget* surface) {
        QStringList out;
        for (auto* label : surface->findChildren<QLabel*>())
            if (label->isVisibleTo(surface) && !label->text().isEmpty()) out << label->text();
        return out;
    }

    std::unique_ptr<QMainWindow> window_;
};

TEST_F(RegistryPicturesTest, TheDrawerAndTheDialogShowTranslatedTexts) {
    // The task is kept to the end of the test, where it must have finished.
    auto drawerShown = QuickRegistrationDrawer::open(window_.get(), true);
    test::settle();
    auto* drawer = shown<QuickRegistrationDrawer>("quickRegistrationDrawer");
    ASSERT_NE(drawer, nullptr);
    const QStringList drawerTexts = labels(drawer);
    for (const char* text : {"Quick registration", "Last name", "First name", "National ID", "Phone number", "E-mail"})
        if (test::picturesInEnglish()) {
            EXPECT_TRUE(drawerTexts.join(u'|').contains(QString::fromUtf8(text))) << text;
        }
    // A text without a translation shows as its key, such as "Last_name", so an underscore in a
    // label gives it away. This holds for any language, while the exact words above are checked in
    // English.
    EXPECT_FALSE(drawerTexts.join(u'|').contains(u'_')) << drawerTexts.join(u'|').toStdString();
    picture(drawer, "quick-registration-drawer");
    drawer->leave();
    test::settle();

    // Opened with a register number already given and the last argument left empty.
    auto dialogShown = GetInfoFromHurDialog::open(window_.get(), {}, QStringLiteral("АБ12345678"), std::nullopt);
    test::settle();
    auto* dialog = shown<GetInfoFromHurDialog>("getInfoFromHurDialog");
    ASSERT_NE(dialog, nullptr);
    const QStringList dialogTexts = labels(dialog);
    for (const char* text : {"Please enter the register number", "National ID", "Confirmation type"})
        if (test::picturesInEnglish()) {
            EXPECT_TRUE(dialogTexts.join(u'|').contains(QString::fromUtf8(text))) << text;
        }
    EXPECT_FALSE(dialogTexts.join(u'|').contains(u'_')) << dialogTexts.join(u'|').toStdString();
    picture(dialog, "citizen-data-dialog");
    dialog->leave();
    test::settle();
    // Leaving a surface without an answer has to end its task too; otherwise whoever awaits it
    // would never go on.
    EXPECT_TRUE(drawerShown.isReady() && dialogShown.isReady());
}

} // namespace
} // namespace his
