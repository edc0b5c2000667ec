/*
 * Fills the report titles and the sample exclusion reasons at construction and does not alter them
 * later. Each title is also the key that preventiveReportTable compares in full, so a title edited
 * here must be edited in the report forms as well, or its grid is no longer found.
 */
#include "core/preventive/preventive_report_provider.h"

namespace his {

PreventiveReportProvider::PreventiveReportProvider(QObject* parent)
    : QObject(parent),
      reportNames_{
          QStringLiteral("Хүүхдийн өсөлт хөгжлийн тайлан /0-5 хүртэлх нас/"),
          QStringLiteral("Хүүхдийн ерөнхий мэдээлэл /5-18 нас хүртэлх/"),
          QStringLiteral("Сүрьеэгийн эрт илрүүлэг үзлэгийн шинжилгээний тайлан /15-аас дээш насанд/"),
          QStringLiteral("Дархлаажуулалтын тайлан /0-5 хүртэлх нас/"),
          QStringLiteral("Чихрийн шижин /40 ба түүнээс дээш/"),
          QStringLiteral("Чихрийн шижин /31-ээс дээш/"),
      },
      exclusionReasons_{
          ChartData(10, 0, QStringLiteral("Багцад хийгдэх оношлогоо, шинжилгээ, үзлэг дутуу")),
          ChartData(2, 0, QStringLiteral("У.С./хэвтэнтэй давхацсан /")),
          ChartData(8, 0, QStringLiteral("У.С./20 хоногоос хэтэрсэн")),
      } {}

} // namespace his

#include "moc_preventive_report_provider.cpp"
