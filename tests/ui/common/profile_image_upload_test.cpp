// The picture with upload against the stub, and the practitioner card.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "core/directory/practitioner.h"
#include "core/net/picture_cache.h"
#include "support/scripted_pictures.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "ui/common/app_widgets.h"
#include "ui/common/practitioner_profile_card.h"
#include "ui/common/profile_image_upload.h"

namespace his {
namespace {

using test::ScriptedPictures;

// Tests the profile picture with its upload, from choosing a file to the name handed to the
// caller, and the practitioner card that shows a picture beside a name. The fixture replaces the
// picture sources with a scripted one that returns a prepared image, and points the picture cache
// at a temporary folder. The upload tests go through the hover overlay or call choose() directly,
// then compare what the stub received with what the widget shows. The sources and the cache folder
// are global, so they are set before each test and put back after it.
class ProfileImageUploadTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        PictureCache::setFolder(cache_.path());
        const QString path = files_.filePath(QStringLiteral("me.png"));
        QImage image(6, 6, QImage::Format_ARGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(image.save(path, "PNG"));
        // Both entries point at the same image and differ only in their name, so the file name in
        // the upload tells which source was used.
        pictures_.file = PickedFile{path, QStringLiteral("me.png")};
        pictures_.photo = PickedFile{path, QStringLiteral("image.jpg")};
        // Only a raw pointer to a member is installed. TearDown must remove it before the fixture
        // object is destroyed.
        PictureSources::install(&pictures_);
    }
    void TearDown() override {
        PictureSources::install(nullptr);
        test::settle();
        PictureCache::setFolder({});
        ServerFixture::TearDown();
    }
    // Sends the enter event straight to the widget, so the hover state does not depend on where
    // the real pointer is.
    static void hover(QWidget* w) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(w, &enter);
    }
    static QWidget* shown(const char* name) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name) && w->isVisible()) return w;
        return nullptr;
    }

    QTemporaryDir cache_, files_;
    ScriptedPictures pictures_;
};

TEST_F(ProfileImageUploadTest, APickedPictureShowsAtOnceAndItsStoredNameGoesToTheAction) {
    stub->on("POST", "/file/file/upload", test::StubReply::json(R"({"fileName":"a.png"})"));
    struct Case {
        bool camera;
        const char* sentName;
    };
    for (const Case c : {Case{false, "me.png"}, Case{true, "image.jpg"}}) {
        // Each round must see just its own upload; without the clearing, the second one would find
        // two requests. The counters in pictures_ are not reset, so after both rounds they stand
        // at one pick and one photo.
        stub->clearRequests();
        // Declared before the widget whose callback refers to it, so it is destroyed after that
        // widget.
        std::vector<std::string> uploaded;
        ProfileImageUpload upload({QString(), [&](const std::string& name) { uploaded.push_back(name); }, 60, true, c.camera});
        upload.show();
        hover(&upload);
        ASSERT_TRUE(upload.overlay()->isVisible());
        QTest::mouseClick(upload.overlay(), Qt::LeftButton);
        ASSERT_TRUE(his::test::waitFor([&] { return !uploaded.empty(); }, 5000));
        // The action gets the stored name from the server's reply, "a.png", and not the name of
        // the picked file.
        EXPECT_EQ(uploaded, std::vector<std::string>{"a.png"});
        EXPECT_TRUE(upload.avatar()->hasPicture());
        const auto sent = stub->requestsTo("POST", "/file/file/upload");
        ASSERT_EQ(sent.size(), 1u);
        ASSERT_EQ(sent[0].parts.size(), 1u);
        EXPECT_EQ(sent[0].parts[0].filename, c.sentName);
    }
    EXPECT_EQ(pictures_.picks, 1);
    EXPECT_EQ(pictures_.photos, 1);
}

TEST_F(ProfileImageUploadTest, AFailedUploadShowsTheRepliesMessageAndKeepsThePickedPicture) {
    stub->on("POST", "/file/file/upload", test::StubReply::json(R"({"message":"Too big"})", 413));
    QWidget window;
    window.resize(800, 600);
    window.show();
    bool called = false;
    auto* upload = new ProfileImageUpload({QString(), [&](const std::string&) { called = true; }, 60, true, false}, &window);
    // Returns once the upload has failed, without waiting for the message to be closed: the popup
    // is found and confirmed only afterwards.
    QCoro::waitFor(upload->choose());
    QWidget* popup = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (popup = shown("customSmallPopUp")) != nullptr; }, 5000));
    QStringList texts;
    for (auto* label : popup->findChildren<QLabel*>("popupText")) texts << label->text();
    EXPECT_TRUE(texts.contains("Too big"));
    EXPECT_FALSE(called);
    // A failed upload skips the action but does not take back the preview, so the picked picture
    // stays visible.
    EXPECT_TRUE(upload->avatar()->hasPicture());
    ASSERT_TRUE(upload->picked());
    QTest::mouseClick(popup->findChild<QWidget*>("popupConfirm"), Qt::LeftButton);
    test::settle();
}

TEST_F(ProfileImageUploadTest, WithoutTheEditableFlagNoOverlayShowsAndATapPicksNothing) {
    ProfileImageUpload upload({QStringLiteral("stored.png"), {}, 60, false, false});
    upload.show();
    hover(&upload);
    EXPECT_FALSE(upload.overlay()->isVisible());
    // Calling choose() directly goes round the hidden overlay and shows that the method itself
    // refuses when the picture is not editable.
    QCoro::waitFor(upload.choose());
    EXPECT_EQ(pictures_.picks, 0);
    // The stored picture that the server does not have leaves the placeholder.
    ASSERT_TRUE(his::test::waitFor([&] { return stub->requestsTo("GET", "/file/file/stored.png").size() == 1u; }, 5000));
    // The request having arrived does not mean its answer has been handled; settling lets the
    // failed reply through before the avatar is checked.
    test::settle();
    EXPECT_FALSE(upload.avatar()->hasPicture());
}

TEST_F(ProfileImageUploadTest, ThePractitionerCardShowsTheShortNameCodeAndSpecialities) {
    const Practitioner p = Practitioner::fromJson(Json::parse(R"({"id":"p1","code":"DR7","lastName":"Бат","firstName":"Сараа",
        "specialities":[{"id":"s1","name":"Хүүхэд"},{"id":"s2","name":"Мэс засал"}]})"));
    PractitionerProfileCard card(p);
    card.resize(400, 60);
    card.show();
    test::settle();
    // Compared with the practitioner's own short form instead of a fixed text, so this checks
    // which name is used and not how it is built.
    EXPECT_EQ(card.nameLabel()->text().toStdString(), p.writtenNameSm());
    EXPECT_EQ(card.nameLabel()->toolTip(), "DR7");
    // The tooltip joins the specialities with a comma and a space in the order of the JSON.
    EXPECT_EQ(card.specialitiesLabel()->toolTip(), "Хүүхэд, Мэс засал");
    EXPECT_EQ(card.avatar()->width(), 36);
    EXPECT_EQ(card.avatar()->options().borderWidth, 0);
}

} // namespace
} // namespace his
