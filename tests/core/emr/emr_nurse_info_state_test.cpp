// The record header's nurse block against the loopback stub: its label, the chosen nurse and the
// body that assigns it, and a refused change.
#include <memory>

#include <QCoroTask>
#include <QTest>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "core/emr/emr_nurse_info_state.h"
#include "core/emr/emr_provider.h"
#include "support/recording_ports.h"
#include "support/server_fixture.h"
#include "support/wait_for.h"

namespace his {
namespace {

using test::StubReply;

namespace HIS_LOCAL {
// Used in two places: as the nurse inside a visit's answer and as the text that the nurse field
// hands to onChangeNurse.
constexpr const char* kNurse = R"({"id":"n-5","userId":"u-5","fullName":"B. Saran"})";
} // namespace HIS_LOCAL

// Builds the nurse block on a loaded record, as the header would. nurse_ is declared after
// record_, so it is destroyed before the record it refers to.
class EmrNurseInfoStateTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        stub->on("GET", "/main/patient/p1", StubReply::json(R"({"id":"p1"})"));
        stub->on("POST", "/emd/emdDiagnosis/search", StubReply::json(R"({"data":[],"totalCount":0})"));
    }
    // Each call loads a new record from the given visit and builds a new nurse block on it, so one
    // test can compare two visits. The requests made by loading are dropped at the end.
    void open(const std::string& visit) {
        stub->on("GET", "/main/visit/v2", StubReply::json(visit));
        EmrRecordArgs args;
        args.patientId = "p1";
        args.visitId = "v2";
        record_ = std::make_unique<EmrProvider>(args);
        ASSERT_TRUE(his::test::waitFor([&] { return !record_->isLoading(); }, 5000));
        ASSERT_TRUE(waitForReplies());
        nurse_ = std::make_unique<EmrNurseInfoState>(*record_);
        stub->clearRequests();
    }
    std::vector<test::RecordedRequest> puts() const { return stub->requestsTo("PUT", "/main/visit/v2"); }

    test::RecordingPopupPort popups;
    std::unique_ptr<EmrProvider> record_;
    std::unique_ptr<EmrNurseInfoState> nurse_;
};

// The label comes from the loaded visit: the full name if it has a nurse, otherwise the invitation
// to assign one.
TEST_F(EmrNurseInfoStateTest, TheLabelNamesTheVisitsNurse) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    EXPECT_EQ(nurse_->label(), "Assign nurse");
    EXPECT_FALSE(nurse_->nurse().has_value());
    open(std::string(R"({"id":"v2","status":"IN_PROGRESS","nurseId":"n-5","nurse":)") + HIS_LOCAL::kNurse + "}");
    EXPECT_EQ(nurse_->label(), "Assigned nurse: B. Saran");
    ASSERT_TRUE(nurse_->nurse().has_value());
    EXPECT_EQ(nurse_->nurse()->id, "n-5");
}

// Follows one change from start to end: onChangeNurse parses the chosen entry and keeps its id,
// saveNurse sends it, and the answered visit replaces the record's. Label and editing state then
// follow from that answer.
TEST_F(EmrNurseInfoStateTest, SavingSendsTheVisitAndTheChosenNurseAndTakesTheAnswer) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    stub->on("PUT", "/main/visit/v2",
             StubReply::json(std::string(R"({"id":"v2","status":"IN_PROGRESS","nurseId":"n-5","nurse":)") + HIS_LOCAL::kNurse + "}"));
    nurse_->startEditing();
    nurse_->onChangeNurse(QString::fromUtf8(HIS_LOCAL::kNurse));
    EXPECT_EQ(nurse_->nurseId(), "n-5");
    EXPECT_TRUE(QCoro::waitFor(nurse_->saveNurse()));
    ASSERT_EQ(puts().size(), 1u);
    // Only the id, the voided flag and the nurse are sent. The status is left out, so this save
    // asks for no change of status.
    EXPECT_EQ(parseJsonLimited(puts()[0].body).value, (Json{{"id", "v2"}, {"voided", false}, {"nurseId", "n-5"}}));
    EXPECT_FALSE(nurse_->editing());
    EXPECT_EQ(nurse_->label(), "Assigned nurse: B. Saran");
    // The answer reaches the shared record as well, not only the nurse block.
    EXPECT_EQ(record_->visit()->nurseId, "n-5");
}

// Text that cannot be parsed counts as no choice, not as an error. The save still goes out, but
// without a nurseId key. The refusal makes saveNurse return false and leaves the block in editing,
// so the user can choose again.
TEST_F(EmrNurseInfoStateTest, NothingChosenSendsNoNurseAndARefusalKeepsEditing) {
    open(R"({"id":"v2","status":"IN_PROGRESS"})");
    stub->on("PUT", "/main/visit/v2", StubReply::json(R"({"message":"Not a nurse"})", 400));
    nurse_->startEditing();
    nurse_->onChangeNurse(QStringLiteral("not json"));
    EXPECT_FALSE(nurse_->nurseId().has_value());
    EXPECT_FALSE(QCoro::waitFor(nurse_->saveNurse()));
    ASSERT_EQ(puts().size(), 1u);
    EXPECT_EQ(parseJsonLimited(puts()[0].body).value, (Json{{"id", "v2"}, {"voided", false}}));
    EXPECT_TRUE(nurse_->editing());
    ASSERT_EQ(popups.shown.size(), 1u);
    EXPECT_EQ(popups.shown[0].kind, "error");
    EXPECT_EQ(popups.shown[0].text, "Not a nurse");
    EXPECT_EQ(nurse_->label(), "Assign nurse");
}

} // namespace
} // namespace his
