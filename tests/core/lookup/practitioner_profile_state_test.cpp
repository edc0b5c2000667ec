// The practitioner profile's holder over the stub: the full read and the package searches, an
// empty package answer, the deletes after the confirmation, the owner rule of prescription
// packages, and the signature upload with its update body.
#include <deque>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>

#include "core/base/json_parse.h"
#include "core/lookup/practitioner_profile_state.h"
#include "core/store/shared_pref.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {

// Tests the practitioner profile's holder from its first load to deletes, uploads and dialogs,
// with the stub server, a fake view and recorders for popups and toasts around it. The fixture
// stores a logged-in user and registers the three load replies; start() then reads the
// practitioner in full and searches both kinds of package. Most tests begin with startLoaded(), so
// their later request counts already include one of each load. After that they replace or add
// replies for the single action they check.
constexpr const char* kFull = "/main/practitioner/pr-1/full";
constexpr const char* kPackages = "/main/practitioner-package-service/search";
constexpr const char* kPrescriptions = "/pharmacy/prescription-package/search";

// The rows are pasted in as raw JSON text. totalCount stays 1 however many rows are passed, so the
// list sizes the tests expect come from the data array.
std::string page(const std::string& rows) { return R"({"data":[)" + rows + R"(],"totalCount":1})"; }

// Stands in for the real dialog: each opening is recorded, then answered with the next scripted
// value. Once the queue is empty the answer is nullopt, as when a dialog closes without a result.
class FakeProfileView : public PractitionerProfileView {
public:
    QCoro::Task<std::optional<bool>> openPackageDialog(std::optional<PractitionerPackageService> package) override {
        // "new" marks an opening without a package, which keeps it distinct from a package that
        // has no id; that one is recorded as an empty string.
        opened.push_back(package ? package->id.value_or("") : std::string("new"));
        std::optional<bool> answer;
        if (!answers.empty()) {
            answer = answers.front();
            answers.pop_front();
        }
        co_return answer;
    }
    std::vector<std::string> opened;
    std::deque<std::optional<bool>> answers;
};

} // namespace HIS_LOCAL

class PractitionerProfileStateTest : public test::ServerFixture {
protected:
    // The user has to be stored before start(), because the practitioner id in the request paths
    // and filters comes from that record. The state object already exists at this point but sends
    // nothing until it is started.
    void SetUp() override {
        ServerFixture::SetUp();
        prefs().setLoggedInUser(Json{{"practitionerId", "pr-1"}, {"name", "Doctor"}});
        // The photo and the old signature matter later: an update that changes one of them has to
        // send the other along from this record.
        stub->on("GET", HIS_LOCAL::kFull,
                 StubReply::json(R"({"id":"pr-1","code":"DR-1","imagePath":"photo.png","signatureImage":"old.png",)"
                                 R"("name":[{"firstName":"Sarnai","lastName":"Ganbat"}],"voided":false})"));
        stub->on("POST", HIS_LOCAL::kPackages,
                 StubReply::json(HIS_LOCAL::page(R"({"id":"pk-1","name":"Checkup","serviceIds":["s1"],)"
                                                 R"("services":[{"id":"s1","name":"Blood test"}],"voided":false})")));
        stub->on("POST", HIS_LOCAL::kPrescriptions,
                 StubReply::json(HIS_LOCAL::page(R"({"id":"rx-1","name":"Mine","practitionerId":"pr-1","voided":false},)"
                                                 R"({"id":"rx-2","name":"Theirs","practitionerId":"pr-9","voided":false})")));
    }
    // Waits for all three loads, not just the first, because they can finish in any order. A
    // failed ASSERT leaves only this helper, so the calling test continues.
    void startLoaded() {
        state.start();
        ASSERT_TRUE(test::waitFor([&] {
            return state.practitioner() && state.servicePackages().size() == 1 && state.prescriptionPackages().size() == 2;
        }));
        ASSERT_TRUE(waitForReplies());
    }

    // Declared before the state that holds its address: members are destroyed in reverse order, so
    // the view outlives the state.
    HIS_LOCAL::FakeProfileView view;
    PractitionerProfileState state{&view};
    test::RecordingPopupPort popups;
    test::RecordingNotifier toasts;
};

TEST_F(PractitionerProfileStateTest, ReadsThePractitionerInFullAndSearchesHisPackagesAndEveryPrescriptionPackage) {
    startLoaded();
    EXPECT_EQ(state.practitioner()->code, "DR-1");
    ASSERT_EQ(stub->requestsTo("GET", HIS_LOCAL::kFull).size(), 1u);
    const auto packages = stub->requestsTo("POST", HIS_LOCAL::kPackages);
    ASSERT_EQ(packages.size(), 1u);
    const Json filter = parseJsonOrDiscarded(packages[0].body);
    // The sizes are asserted before indexing, so a body of another shape fails here and prints
    // itself.
    ASSERT_EQ(filter["filter"].size(), 1u) << packages[0].body;
    ASSERT_EQ(filter["filter"][0].size(), 1u) << packages[0].body;
    const Json& term = filter["filter"][0][0];
    EXPECT_EQ(term["key"], "practitionerId");
    EXPECT_EQ(term["operation"], "EQ");
    EXPECT_EQ(term["value"], "pr-1");
    EXPECT_EQ(filter["range"], Json::parse(R"({"count":100,"page":0})"));
    EXPECT_EQ(state.servicePackages()[0].services.at(0).name, "Blood test");
    const auto prescriptions = stub->requestsTo("POST", HIS_LOCAL::kPrescriptions);
    ASSERT_EQ(prescriptions.size(), 1u);
    // The raw body is searched for the key, so a condition on the practitioner would be found
    // wherever it stood. This search covers everyone's packages, which is why the list also holds
    // one owned by pr-9.
    EXPECT_EQ(prescriptions[0].body.find("practitionerId"), std::string::npos) << prescriptions[0].body;
    EXPECT_EQ(parseJsonOrDiscarded(prescriptions[0].body)["range"], Json::parse(R"({"count":100,"page":0})"));
}

TEST_F(PractitionerProfileStateTest, AnEmptyPackageAnswerKeepsThePackagesShown) {
    startLoaded();
    // Replaces the reply registered in SetUp(). An answer without rows leaves the earlier list
    // standing instead of clearing it.
    stub->on("POST", HIS_LOCAL::kPackages, StubReply::json(R"({"data":[],"totalCount":0})"));
    QCoro::waitFor(state.searchServicePackages("pr-1"));
    ASSERT_EQ(state.servicePackages().size(), 1u);
    EXPECT_EQ(state.servicePackages()[0].id, "pk-1");
}

TEST_F(PractitionerProfileStateTest, WithoutAStoredUserNothingIsSent) {
    // The fixture stored a user, so it has to be removed before start(); the holder then reports
    // the missing user and sends no request at all.
    prefs().remove(pref::kLoggedInUser);
    state.start();
    EXPECT_TRUE(state.noLoggedUser());
    ASSERT_TRUE(waitForReplies());
    EXPECT_TRUE(stub->requests().empty());
}

TEST_F(PractitionerProfileStateTest, APackageIsDeletedOnlyAfterYesAndLeavesAtOnce) {
    startLoaded();
    stub->on("DELETE", "/main/practitioner-package-service/pk-1", StubReply::json("{}"));
    // The answers are used up in order: the loop takes the refusal and the dismissal, and the
    // third call gets the yes. A dismissed question thus counts the same as a no.
    popups.answers = {false, std::nullopt, true};
    for (int i = 0; i < 2; ++i) QCoro::waitFor(state.deleteServicePackage("pk-1"));
    EXPECT_TRUE(stub->requestsTo("DELETE", "/main/practitioner-package-service/pk-1").empty());
    EXPECT_EQ(state.servicePackages().size(), 1u);
    QCoro::waitFor(state.deleteServicePackage("pk-1"));
    const auto deletes = stub->requestsTo("DELETE", "/main/practitioner-package-service/pk-1");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].body, "{}");
    // The search reply still contains pk-1, so an empty list means that the row was removed
    // locally and not by loading again.
    EXPECT_TRUE(state.servicePackages().empty());
    ASSERT_EQ(popups.shown.size(), 3u);
    EXPECT_EQ(popups.shown[0].kind, "confirmation");
    EXPECT_EQ(popups.shown[0].messages, QStringList{translate("Delete")});
    EXPECT_EQ(popups.shown[0].text, translate("Are_you_sure_you_want_to_delete_this_package") + "?");
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");
}

TEST_F(PractitionerProfileStateTest, OnlyTheOwnersPrescriptionPackageIsOfferedAndARefusalShowsItsMessage) {
    startLoaded();
    // Ownership decides: the first row belongs to pr-1, the logged-in practitioner, and the second
    // to pr-9.
    EXPECT_TRUE(state.canDelete(state.prescriptionPackages()[0]));
    EXPECT_FALSE(state.canDelete(state.prescriptionPackages()[1]));
    popups.answers = {true, true, true};
    // The owner rule is applied inside the delete as well, not just in canDelete(): although a yes
    // is waiting, no question is asked and no request goes out for rx-2.
    QCoro::waitFor(state.deletePrescriptionPackage("rx-2"));
    EXPECT_TRUE(popups.shown.empty()) << "another practitioner's package is not asked about";
    // A refused delete keeps both rows and puts the server's message in an error toast. Only the
    // accepted delete that follows removes rx-1.
    stub->on("DELETE", "/pharmacy/prescription-package/rx-1", StubReply::json(R"({"message":"Not yours"})", 403));
    QCoro::waitFor(state.deletePrescriptionPackage("rx-1"));
    EXPECT_EQ(state.prescriptionPackages().size(), 2u);
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "error");
    EXPECT_EQ(toasts.entries.back().description, QStringLiteral("Not yours"));
    stub->on("DELETE", "/pharmacy/prescription-package/rx-1", StubReply::json("{}"));
    QCoro::waitFor(state.deletePrescriptionPackage("rx-1"));
    ASSERT_EQ(state.prescriptionPackages().size(), 1u);
    EXPECT_EQ(state.prescriptionPackages()[0].id, "rx-2");
    EXPECT_TRUE(stub->requestsTo("DELETE", "/pharmacy/prescription-package/rx-2").empty());
}

TEST_F(PractitionerProfileStateTest, NoFileSendsNothingAndAnUploadSavesOnlyTheTwoFileNames) {
    startLoaded();
    // Taken after the initial loads, so the comparison covers the upload call alone.
    const std::size_t before = stub->requests().size();
    QCoro::waitFor(state.uploadSignature(std::nullopt));
    EXPECT_EQ(stub->requests().size(), before);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sig.png"));
    {
        // The inner scope closes the file, which flushes the three bytes to disk before the upload
        // uses the path. Their number matches the size given in PickedFile.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"fileName":"sig-9.png"})"));
    // The reply's code is DR-2 while the loaded record has DR-1, so seeing DR-2 afterwards proves
    // that the holder took over the server's answer.
    stub->on("PUT", "/main/practitioner/pr-1",
             StubReply::json(R"({"id":"pr-1","code":"DR-2","imagePath":"photo.png","signatureImage":"sig-9.png","voided":false})"));
    QCoro::waitFor(state.uploadSignature(PickedFile{path, QStringLiteral("sig.png"), 3}));
    ASSERT_EQ(stub->requestsTo("POST", "/file/file/upload").size(), 1u);
    const auto updates = stub->requestsTo("PUT", "/main/practitioner/pr-1");
    ASSERT_EQ(updates.size(), 1u);
    // The photo name comes from the loaded record and the signature name from the upload reply, so
    // the upload has to finish before the update can be built.
    EXPECT_EQ(parseJsonOrDiscarded(updates[0].body), Json::parse(R"({"imagePath":"photo.png","signatureImage":"sig-9.png"})"))
        << updates[0].body;
    EXPECT_EQ(state.practitioner()->code, "DR-2") << "the server's record is shown";
    ASSERT_FALSE(toasts.entries.empty());
    EXPECT_EQ(toasts.entries.back().kind, "success");

    // When the upload fails, the update must not follow: the PUT count stays at 1 from the earlier
    // success. This error goes to a popup, unlike a refused delete, which uses a toast.
    stub->on("POST", "/file/file/upload", StubReply::json(R"({"message":"Too large"})", 413));
    QCoro::waitFor(state.uploadSignature(PickedFile{path, QStringLiteral("sig.png"), 3}));
    EXPECT_EQ(stub->requestsTo("PUT", "/main/practitioner/pr-1").size(), 1u);
    ASSERT_FALSE(popups.shown.empty());
    EXPECT_EQ(popups.shown.back().kind, "error");
    EXPECT_EQ(popups.shown.back().text, QStringLiteral("Too large"));
}

TEST_F(PractitionerProfileStateTest, ANewPhotoAlsoResendsTheSignature) {
    startLoaded();
    stub->on("PUT", "/main/practitioner/pr-1", StubReply::json(R"({"id":"pr-1","imagePath":"new.png","voided":false})"));
    QCoro::waitFor(state.setImagePath("new.png"));
    const auto updates = stub->requestsTo("PUT", "/main/practitioner/pr-1");
    ASSERT_EQ(updates.size(), 1u);
    // The mirror case of the signature upload: the new photo is sent together with the loaded
    // "old.png", so both names are in the body whichever one changes.
    EXPECT_EQ(parseJsonOrDiscarded(updates[0].body), Json::parse(R"({"imagePath":"new.png","signatureImage":"old.png"})"));
}

TEST_F(PractitionerProfileStateTest, ThePackagesReloadOnlyAfterASavedDialog) {
    startLoaded();
    // The first dialog closes with false and the package search count stays at 1 from the initial
    // load. The second reports true and raises it to 2.
    view.answers = {false, true};
    QCoro::waitFor(state.showServicePackageDialog(std::nullopt));
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kPackages).size(), 1u);
    QCoro::waitFor(state.showServicePackageDialog(state.servicePackages()[0]));
    EXPECT_EQ(stub->requestsTo("POST", HIS_LOCAL::kPackages).size(), 2u);
    EXPECT_EQ(view.opened, (std::vector<std::string>{"new", "pk-1"}));
}

} // namespace
} // namespace his
