// The notice to a citizen that their civil-registration data was viewed.
#include <gtest/gtest.h>

#include "core/directory/practitioner.h"
#include "core/orders/emd_repo.h"
#include "core/patient/citizen_notice.h"
#include "core/patient/patient_repo.h"
#include "core/store/shared_pref.h"
#include "support/server_fixture.h"

using namespace his;

namespace {

class CitizenNoticeTest : public test::ServerFixture {};

TEST_F(CitizenNoticeTest, NoticeNamesTheHospitalAndTheViewer) {
    const auto viewer = Practitioner::fromJson(Json::parse(R"({"id":"pr1","firstName":"Бат","lastName":"Дорж","code":"D-7"})"));
    EXPECT_EQ(citizenNoticeText("Нэгдүгээр", viewer),
              "Таны иргэний бүртгэлийн мэдээллийг Нэгдүгээр эмнэлгийн ажилтан болох " + viewer.nameSm() +
                  " (D-7) харах үйлдэл хийлээ.");
    EXPECT_EQ(citizenNotice("УБ1", "text"), Json::parse(R"({"regNo":"УБ1","text":"text"})"));
}

// Reading a patient's notice answers what the insurance relay's notification step answers
// (false), with or without a logged organization, and nothing goes over the wire.
TEST_F(CitizenNoticeTest, ReadNotifyAnswersTheNotificationStep) {
    const auto viewer = Practitioner::fromJson(Json::parse(R"({"id":"pr1","code":"D-7"})"));
    EXPECT_FALSE(QCoro::waitFor(PatientRepoImpl::instance().readNotify(viewer, "УБ1")));
    prefs().setLoggedOrganization(Json::parse(R"({"id":"o1","name":"Нэгдүгээр"})"));
    EXPECT_FALSE(QCoro::waitFor(PatientRepoImpl::instance().readNotify(viewer, "УБ1")));
    EXPECT_EQ(QCoro::waitFor(PatientRepoImpl::instance().readNotify(viewer, "УБ1")),
              QCoro::waitFor(EmdRepoImpl::instance().sendNotification(citizenNotice("УБ1", "x"))));
    EXPECT_EQ(stub->requestCount(), 0u);
}

} // namespace
