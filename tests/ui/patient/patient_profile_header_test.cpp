// The profile header: the ring, the blocks shown for a patient or none, and where the consent
// button leads (the stored document, the pushed form page, the form in a dialog).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "core/app/app_provider.h"
#include "core/app/app_providers.h"
#include "core/app/route_table.h"
#include "core/app/router.h"
#include "core/lookup/patient_provider.h"
#include "core/net/picture_cache.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/picture_language.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_glyph.h"
#include "ui/common/context_scope.h"
#include "ui/frame/my_app.h"
#include "ui/patient/consent_form.h"
#include "ui/patient/patient_profile_header.h"
#include "ui/theme/theme.h"

namespace his {
namespace {

using test::StubReply;

// Checks the profile header by its pixels, its widgets and the places its consent button leads to,
// with the app's real router and a stub server behind it. This helper builds the patient with
// fixed dates, and the fixture's header() builds the widget and records each name passed to
// onConsent. A consented patient with a stored document gets a document dialog. Otherwise the
// consent form opens, as a dialog when the profile itself is in one and as a pushed route when
// not. Both ways of filling in the form end in the same consented list, and the last fixture
// reuses all this with the shipped texts.
Patient patient(bool consent, std::optional<std::string> document) {
    Patient p(std::string("p1"));
    p.code = "PT-0042";
    p.isConsent = consent;
    p.consentPdf = std::move(document);
    p.dateCreated = DateTime::local(2024, 2, 3, 4, 5);
    p.dateChanged = DateTime::local(2025, 6, 7, 8, 9);
    return p;
}

// Several things set up here are shared by the process: the picture folder, the preferences, the
// routes and the current providers. Headers are children of window_, which is a member and so
// still exists while TearDown runs.
class PatientProfileHeaderTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        // Pictures are cached in a temporary folder of this test, so none left by another test can
        // stand in for a request. TearDown clears the setting before the folder is removed along
        // with cache_.
        PictureCache::setFolder(cache_.path());
        prefs().setToken("token-1");
        prefs().setLoggedInUser(Json{{"exp", 4102444800LL}, {"practitionerId", "p1"}});
        registerAppRoutes();  // the app's own routes, kept for the tests that follow
        providers_ = std::make_unique<AppProviders>();
        // The providers must be current before a header is built or the router is used, because
        // the tests read the route from this same instance.
        providers_->makeCurrent();
        // Starts from a known page. The tests compare against this path to see whether a form page
        // was pushed and whether popping it leads back.
        providers_->app().router().go(QStringLiteral("/patient-profile/p1"));
        window_.resize(1400, 900);
        window_.show();
    }
    void TearDown() override {
        // Runs pending events while the providers still exist, since queued work may still reach
        // the router.
        test::settle();
        providers_.reset();
        PictureCache::setFolder({});
        ServerFixture::TearDown();
    }
    PatientProfileHeader* header(PatientProfileHeader::Options options, QWidget* parent = nullptr) {
        // Replaces any onConsent that the caller put into the options, so a test sees the result
        // through consented and not through a callback of its own.
        options.onConsent = [this](const std::string& name) { consented.push_back(name); };
        auto* h = new PatientProfileHeader(std::move(options), parent ? parent : &window_);
        // A child added to a window that is already visible stays hidden until it is shown itself,
        // and a hidden button could not be clicked.
        h->show();
        return h;
    }
    Router& router() { return providers_->app().router(); }

    QTemporaryDir cache_;
    QWidget window_;
    std::unique_ptr<AppProviders> providers_;
    std::vector<std::string> consented;
};

TEST_F(PatientProfileHeaderTest, ThePercentageFillsTheRingAndFromAHundredItIsFull) {
    struct Case {
        double percentage, fraction;
    };
    // The fraction is the percentage divided by 100 and held between 0 and 1: 25 gives 0.25, 230
    // is cut to 1, and -5 is raised to 0.
    for (const Case c : {Case{0, 0}, Case{25, .25}, Case{100, 1}, Case{230, 1}, Case{-5, 0}})
        EXPECT_DOUBLE_EQ(CompletenessRing::fractionOf(c.percentage), c.fraction) << c.percentage;

    CompletenessRing ring(230);
    ring.resize(140, 140);
    const QImage picture = ring.grab().toImage();
    const QColor want = theme::current().profileRing;
    // Half the stroke width in from the edge is the middle of the band, away from its smoothed
    // borders, where a pixel has the pure ring colour.
    const int mid = 140 / 2, band = CompletenessRing::kStroke / 2;
    // The middle of the stroke at the top, the right, the bottom, the left and just left of the top.
    for (const QPoint at : {QPoint(mid, band), QPoint(140 - band, mid), QPoint(mid, 140 - band), QPoint(band, mid),
                            QPoint(mid - 6, band)}) {
        // The points are in logical pixels but the grabbed image is in device pixels. On a screen
        // with ratio 2 the point (70, 5) has to be read at (140, 10).
        const QColor got = picture.pixelColor(at * picture.devicePixelRatio());
        EXPECT_EQ(got.rgb(), want.rgb()) << at.x() << "," << at.y();
    }
    // A quarter runs clockwise from the top to the right, so the point on the right has the ring
    // colour and the one on the left, three quarters round, does not.
    CompletenessRing quarter(25);
    quarter.resize(140, 140);
    const QImage part = quarter.grab().toImage();
    EXPECT_EQ(part.pixelColor(QPoint(140 - band, mid) * part.devicePixelRatio()).rgb(), want.rgb());
    EXPECT_NE(part.pixelColor(QPoint(band, mid) * part.devicePixelRatio()).rgb(), want.rgb());
}

TEST_F(PatientProfileHeaderTest, APatientShowsItsIdAndLatestChangeAndWithoutOneTheBlockIsAbsent) {
    // The patient has both dates, created in 2024 and changed in 2025, and the block must show the
    // later change, 2025-06-07 08:09.
    auto* shown = header({.title = "Patient_registration", .statusLabel = QStringLiteral("Deactivate"),
                          .downloadLabel = "Download", .consentLabel = "Consent", .category = QStringLiteral("VIP"),
                          .percentage = 40, .isConsent = true, .redStatusButton = true,
                          .patient = patient(true, std::nullopt)});
    ASSERT_TRUE(shown->idBlock());
    EXPECT_EQ(shown->patientId()->text(), "PT-0042");
    EXPECT_EQ(shown->updated()->text(), "2025-06-07 08:09");
    ASSERT_TRUE(shown->statusButton());
    EXPECT_EQ(shown->statusButton()->color(), theme::current().consentMissing);
    EXPECT_EQ(shown->consentState()->codePoint(), Glyph::verified);
    EXPECT_EQ(shown->consentButton()->textColor(), theme::current().consentGiven);
    EXPECT_FALSE(shown->foreignSwitch());
    EXPECT_TRUE(shown->findChild<QLabel*>("profileCategory"));

    bool foreign = false;
    // Options left out remove their widgets: no patient means no id block, no status label no
    // status button, and no category no badge. The download and consent buttons remain, and the
    // consent mark falls back to the unverified one.
    auto* blank = header({.title = "Patient_registration", .downloadLabel = "Download", .consentLabel = "Consent",
                          .showForeignSwitch = true, .onForeign = [&](bool v) { foreign = v; }});
    EXPECT_FALSE(blank->idBlock());
    EXPECT_FALSE(blank->statusButton());
    EXPECT_TRUE(blank->downloadButton());
    EXPECT_TRUE(blank->consentButton());
    EXPECT_EQ(blank->consentState()->codePoint(), Glyph::notVerified);
    EXPECT_EQ(blank->consentButton()->textColor(), theme::current().consentMissing);
    ASSERT_TRUE(blank->foreignSwitch());
    EXPECT_FALSE(blank->findChild<QLabel*>("profileCategory"));
    // The click goes to the inner switch button, and the new value must travel through onForeign
    // into the local flag.
    QTest::mouseClick(blank->foreignSwitch()->switchButton(), Qt::LeftButton);
    EXPECT_TRUE(foreign);
}

// Under the application's stylesheet (which colours all text) the id block and the category
// badge keep their own text colours, in both themes.
TEST_F(PatientProfileHeaderTest, TheIdBlockAndTheBadgeKeepTheirTextColoursUnderTheStylesheet) {
    auto* h = header({.title = "T", .downloadLabel = "D", .consentLabel = "C", .category = QStringLiteral("VIP"),
                      .patient = patient(true, std::nullopt)});
    for (const EThemeMode mode : {EThemeMode::light, EThemeMode::dark}) {
        // The theme belongs to the whole application, so the header built before the loop has to
        // take on each new mode while it is on screen.
        theme::apply(*qApp, mode);
        test::settle();
        const auto& t = theme::current();
        for (QLabel* label : {h->patientId(), h->updated(), h->findChild<QLabel*>("profileCategory")}) {
            ASSERT_TRUE(label);
            // A stylesheet changes the palette when the widget is polished, so this makes sure the
            // colour read next is the one in force.
            label->ensurePolished();
            const QColor want = label == h->findChild<QLabel*>("profileCategory") ? t.onCategoryBadge : t.onProfileBlock;
            EXPECT_EQ(label->palette().color(label->foregroundRole()), want) << label->objectName().toStdString() << " " << t.dark;
        }
    }
    // Puts the light theme back, since later tests read their expected colours from
    // theme::current().
    theme::apply(*qApp, EThemeMode::light);
}

TEST_F(PatientProfileHeaderTest, WithoutAPatientTheConsentButtonPushesTheFormPageAndItsNameComesBack) {
    auto* h = header({.title = "T", .downloadLabel = "D", .consentLabel = "Consent_form"});
    // A provider in a dialog does not matter without a patient.
    new ContextScope<PatientProvider*>(&window_, new PatientProvider(true, &window_));
    EXPECT_FALSE(h->opensFormInDialog());
    // With no patient and no consent the button pushes the form page, and the query tells that
    // page that nothing has been filled in yet.
    QTest::mouseClick(h->consentButton(), Qt::LeftButton);
    EXPECT_EQ(router().state().path, "/consentForm");
    EXPECT_EQ(router().state().queryValue("isFilled"), QStringLiteral("false"));
    EXPECT_FALSE(window_.findChild<ConsentFormDialog*>());
    // Stands in for the form page closing with the name of the saved file. The router hands the
    // value back to the header's push, which passes it to onConsent, so the name is waited for.
    ASSERT_TRUE(router().pop(QVariant(QStringLiteral("consent-7.png"))));
    EXPECT_EQ(router().state().path, "/patient-profile/p1");
    ASSERT_TRUE(his::test::waitFor([&] { return !consented.empty(); }, 5000));
    EXPECT_EQ(consented, std::vector<std::string>{"consent-7.png"});
}

TEST_F(PatientProfileHeaderTest, AFormPageClosedWithoutANameCallsNothing) {
    auto* h = header({.title = "T", .downloadLabel = "D", .consentLabel = "C", .isConsent = true,
                      .patient = patient(true, std::nullopt)});
    QTest::mouseClick(h->consentButton(), Qt::LeftButton);
    // A consented patient without a document gets the form again.
    EXPECT_EQ(router().state().queryValue("isFilled"), QStringLiteral("true"));
    // Popping without a value is how a form closed unsaved looks to the header. The settle gives a
    // wrong callback time to run before the list is checked to be empty.
    router().pop();
    test::settle();
    EXPECT_TRUE(consented.empty());
}

TEST_F(PatientProfileHeaderTest, InAProfileShownInADialogTheFormOpensAsADialog) {
    // The two replies feed the dialog's form: the search gives it a text to show, and the upload
    // names the stored file. That name, from-dialog.png, is what must come out of onConsent at the
    // end.
    stub->on("POST", "/main/consent-form/search", StubReply::json(R"({"data":[{"id":"f1","content":"<p>T</p>"}]})"));
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"from-dialog.png"})"));
    auto* host = new QWidget(&window_);
    // The scope hangs on host, the parent given to the header, so the header finds the provider
    // among its ancestors. The flag true marks the profile as being in a dialog.
    new ContextScope<PatientProvider*>(host, new PatientProvider(true, host));
    auto* h = header({.title = "T", .downloadLabel = "D", .consentLabel = "C", .patient = patient(false, std::nullopt)}, host);
    host->show();
    ASSERT_TRUE(h->opensFormInDialog());
    // Kept to show that the dialog way leaves the route untouched, the query included.
    const QString before = router().state().uri;
    QTest::mouseClick(h->consentButton(), Qt::LeftButton);
    ConsentFormDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = window_.findChild<ConsentFormDialog*>()) && dialog->isVisible(); }, 5000));
    EXPECT_EQ(router().state().uri, before);
    // The form's text arrives with the stubbed search reply, so the test accepts and saves only
    // once it is there.
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->form()->controller().hasContent(); }, 5000));
    dialog->form()->controller().setAccepted(true);
    // save() is a coroutine. QCoro::waitFor runs an event loop until it has finished, which lets
    // the upload and its reply go through in the meantime.
    QCoro::waitFor(dialog->form()->controller().save());
    ASSERT_TRUE(his::test::waitFor([&] { return !consented.empty(); }, 5000));
    EXPECT_EQ(consented, std::vector<std::string>{"from-dialog.png"});

    // A provider that is not in a dialog keeps the page.
    auto* page = new QWidget(&window_);
    new ContextScope<PatientProvider*>(page, new PatientProvider(false, page));
    EXPECT_FALSE(header({.title = "T", .patient = patient(false, std::nullopt)}, page)->opensFormInDialog());
}

TEST_F(PatientProfileHeaderTest, AConsentedPatientsDocumentShowsAsAPictureOrAnErrorMark) {
    // The odd size of 30 by 20 is checked on the shown pixmap below, which proves that the served
    // bytes were decoded and not replaced by some other picture.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    StubReply picture;
    picture.body = png.toStdString();
    picture.contentType = "image/png";
    // The stub is given the name with a plain space, although the address sends it encoded as %20.
    stub->on("GET", "/file/file/signed form.png", picture);

    auto* h = header({.title = "T", .consentLabel = "C", .isConsent = true,
                      .patient = patient(true, std::string("signed form.png"))});
    QTest::mouseClick(h->consentButton(), Qt::LeftButton);
    ConsentDocumentDialog* dialog = nullptr;
    ASSERT_TRUE(his::test::waitFor([&] { return (dialog = window_.findChild<ConsentDocumentDialog*>()) != nullptr; }, 5000));
    ASSERT_TRUE(his::test::waitFor([&] { return dialog->picture()->isVisible(); }, 5000));
    EXPECT_EQ(dialog->picture()->pixmap().size(), QSize(30, 20));
    EXPECT_EQ(router().state().path, "/patient-profile/p1");
    // Showing the document must take exactly one download, and the route has to stay on the
    // profile.
    EXPECT_EQ(stub->requestsTo("GET", "/file/file/signed form.png").size(), 1u);
    // The first dialog has to be gone before the second header is clicked, or findChild below
    // could return the old one.
    dialog->leave();
    test::settle();

    // The stub has no reply for gone.png, so the download fails and the dialog must show its error
    // mark instead of a picture.
    auto* missing = header({.title = "T", .consentLabel = "C", .isConsent = true, .patient = patient(true, std::string("gone.png"))});
    QTest::mouseClick(missing->consentButton(), Qt::LeftButton);
    ASSERT_TRUE(his::test::waitFor([&] {
        auto* d = window_.findChild<ConsentDocumentDialog*>();
        return d && d->errorMark()->isVisible();
    }, 5000));
    EXPECT_TRUE(consented.empty());
}

TEST_F(PatientProfileHeaderTest, TheDocumentsNameIsOneEncodedSegment) {
    // The slash becomes %2F and the question mark %3F, so the whole name remains one path segment
    // and no part of it is read as a folder or a query.
    EXPECT_EQ(ConsentDocumentDialog::documentUrl(QStringLiteral("2025/signed form?.png")).toString(QUrl::FullyEncoded),
              url("/file/file/2025%2Fsigned%20form%3F.png"));
    // An empty name and ".." give an empty address. Neither names a file, and ".." would step up
    // one level in the path.
    EXPECT_TRUE(ConsentDocumentDialog::documentUrl(QString()).isEmpty());
    EXPECT_TRUE(ConsentDocumentDialog::documentUrl(QStringLiteral("..")).isEmpty());
}

// The form and the header over the shipped English texts; with HIS_SNAPSHOT_DIR set
// (scripts/snapshot) both are saved as pictures there.
class ConsentPicturesTest : public PatientProfileHeaderTest {
protected:
    void SetUp() override {
        PatientProfileHeaderTest::SetUp();
        test::usePictureTexts();
    }
    static QStringList labels(QWidget* surface) {
        QStringList out;
        // isVisibleTo asks whether a label would show if the surface did, so texts in hidden parts
        // are left out whatever the state of the window.
        for (auto* label : surface->findChildren<QLabel*>())
            if (label->isVisibleTo(surface) && !label->text().isEmpty()) out << label->text();
        return out;
    }
    static void picture(QWidget* surface, const char* name) {
        const QString dir = qEnvironmentVariable("HIS_SNAPSHOT_DIR");
        // Without the variable nothing is written and the tests make only their text checks.
        if (dir.isEmpty()) return;
        surface->grab().save(dir + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }
};

TEST_F(ConsentPicturesTest, TheFormAndTheHeaderShowTranslatedTexts) {
    stub->on("POST", "/main/consent-form/search",
             StubReply::json(R"({"data":[{"id":"f1","type":"SIGNUP_PATIENT","dateChanged":"2025-03-01T08:00:00",)"
                             R"("content":"<h3>Patient registration consent</h3><p>I agree that the hospital keeps and )"
                             R"(uses my personal and health data to provide care, as the law allows.</p><p>I was told )"
                             R"(how to ask for my records and how to withdraw this consent.</p>"}]})"));
    auto* form = new ConsentForm({}, &window_);
    form->setGeometry(0, 0, 1200, 760);
    form->show();
    ASSERT_TRUE(his::test::waitFor([&] { return form->controller().hasContent(); }, 5000));
    test::settle();
    const QStringList formTexts = labels(form);
    for (const char* text : {"Consent form", "Last updated : 2025-03-01", "I agree to the terms and the privacy policy",
                             "Signature"})
        if (test::picturesInEnglish()) {
            EXPECT_TRUE(formTexts.join(u'|').contains(QString::fromUtf8(text))) << text;
        }
    // Translation keys are written with underscores, as in "Patient_registration". An underscore
    // in a visible text therefore means that a key was shown untranslated, and this holds for
    // every language.
    EXPECT_FALSE(formTexts.join(u'|').contains(u'_')) << formTexts.join(u'|').toStdString();
    picture(form, "consent-form");
    // The window would keep the form until the end of the test, so it is removed before the header
    // takes its place in the same window.
    delete form;

    Patient shown = patient(false, std::nullopt);
    // The labels are translated here, before they reach the header. A raw key passed in would show
    // up in the underscore check below.
    auto* h = header({.title = translate("Patient_registration"), .statusLabel = translate("Inactive_patient_profile"),
                      .downloadLabel = translate("Download_from_Xyp"), .consentLabel = translate("Consent_form"),
                      .category = QStringLiteral("VIP"), .percentage = 65, .redStatusButton = true, .patient = shown});
    h->setGeometry(0, 0, 900, 300);
    test::settle();
    const QStringList headerTexts = labels(h);
    for (const char* text : {"Patient ID", "PT-0042", "Latest profile update", "2025-06-07 08:09", "VIP"})
        if (test::picturesInEnglish()) {
            EXPECT_TRUE(headerTexts.join(u'|').contains(QString::fromUtf8(text))) << text;
        }
    EXPECT_FALSE(headerTexts.join(u'|').contains(u'_')) << headerTexts.join(u'|').toStdString();
    picture(h, "profile-header");
}

} // namespace
} // namespace his
