// The preventive report holder's fixed lists: the six report titles in order, and the three
// sample exclusion reasons, which it does not offer as the programme's figures.
#include <gtest/gtest.h>

#include "core/preventive/preventive_report_provider.h"

namespace {
namespace preventive_report_provider_test {

TEST(PreventiveReportProviderTest, HoldsTheSixReportsAndTheThreeSampleReasons) {
    his::PreventiveReportProvider provider;
    const std::vector<QString> names{
        QStringLiteral("Хүүхдийн өсөлт хөгжлийн тайлан /0-5 хүртэлх нас/"),
        QStringLiteral("Хүүхдийн ерөнхий мэдээлэл /5-18 нас хүртэлх/"),
        QStringLiteral("Сүрьеэгийн эрт илрүүлэг үзлэгийн шинжилгээний тайлан /15-аас дээш насанд/"),
        QStringLiteral("Дархлаажуулалтын тайлан /0-5 хүртэлх нас/"),
        QStringLiteral("Чихрийн шижин /40 ба түүнээс дээш/"),
        QStringLiteral("Чихрийн шижин /31-ээс дээш/"),
    };
    EXPECT_EQ(provider.reportNames(), names);

    const auto& reasons = provider.exclusionReasons();
    ASSERT_EQ(reasons.size(), 3u);
    const double counts[] = {10, 2, 8};
    const char* labels[] = {"Багцад хийгдэх оношлогоо, шинжилгээ, үзлэг дутуу", "У.С./хэвтэнтэй давхацсан /",
                            "У.С./20 хоногоос хэтэрсэн"};
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        EXPECT_EQ(reasons[i].x, 0);
        EXPECT_EQ(reasons[i].y, counts[i]);
        EXPECT_EQ(reasons[i].stringValue, QString::fromUtf8(labels[i]));
    }
    // No source feeds them: the screen must not show them as real.
    EXPECT_FALSE(provider.hasFigures());
}

} // namespace preventive_report_provider_test
} // namespace
