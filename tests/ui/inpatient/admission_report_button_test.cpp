// The admission report's button: a tap asks where to save, exports the last ninety days by
// doctor in every age band and says where the sheet went; a cancelled pick sends nothing.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/base/clock.h"
#include "core/base/json.h"
#include "core/store/xlsx.h"
#include "support/recording_notifier.h"
#include "support/scripted_file_picker.h"
#include "support/server_fixture.h"
#include "support/time_zone.h"
#include "support/wait_for.h"
#include "ui/common/app_buttons.h"
#include "ui/inpatient/admission_report_button.h"

namespace admission_report_button_test {

using his::test::StubReply;

constexpr const char* kSearch = "/ipd/admission/search";

class AdmissionReportButtonTest : public his::test::ServerFixture {
protected:
    his::test::ScopedTimeZone tz{"Asia/Ulaanbaatar"};
    his::ScopedClock clock{his::DateTime::local(2025, 5, 2, 11, 0)};
    his::test::ScopedFilePicker picker;
    his::test::RecordingNotifier notes;
    QTemporaryDir dir;
};

TEST_F(AdmissionReportButtonTest, ATapExportsTheLastNinetyDaysToThePickedFile) {
    stub->on("POST", kSearch, StubReply::json(R"({"data":[{"id":"a1","voided":false,
        "practitioner":{"id":"d1","fullName":"Dr One"},"patient":{"id":"p1","gender":"FEMALE","ageDuration":{"years":30}}}],
        "totalCount":1})"));
    const QString path = dir.filePath(QStringLiteral("admissions"));
    (*picker).savePaths.push_back(path);
    his::IpdAdmissionReportExport button;
    button.button()->click();
    ASSERT_TRUE(his::test::waitFor([&] { return !notes.entries.empty(); }, 5000));
    EXPECT_EQ(notes.entries.back().kind, "success");
    EXPECT_EQ((*picker).suggestedNames, (std::vector<QString>{QStringLiteral("admissions.xlsx")}));
    const auto sent = stub->requestsTo("POST", kSearch);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(his::Json::parse(sent[0].body)["filter"][0][0]["value"], "2025-02-01 00:00:00 - 2025-05-02 23:59:59");
    const his::XlsxBook book = his::readXlsx(path + QStringLiteral(".xlsx"));
    ASSERT_TRUE(book.ok()) << book.error.toStdString();
    const his::XlsxSheet& sheet = book.sheets.at(0);
    ASSERT_EQ(sheet.rows.size(), 5u);
    EXPECT_EQ(sheet.rows[1].size(), 3u + 15u) << "every age band";
    EXPECT_EQ(sheet.cell(3, 2), his::XlsxCell(std::int64_t(1)));
    EXPECT_TRUE(button.button()->isEnabled());
}

TEST_F(AdmissionReportButtonTest, ACancelledPickSendsNothing) {
    his::IpdAdmissionReportExport button;
    button.button()->click();
    ASSERT_TRUE(his::test::waitFor([&] { return (*picker).suggestedNames.size() == 1; }, 5000));
    EXPECT_TRUE(ServerFixture::waitForReplies());
    EXPECT_TRUE(stub->requestsTo("POST", kSearch).empty());
    EXPECT_TRUE(notes.entries.empty());
}

} // namespace admission_report_button_test
