#pragma once

// Widget tests of the date and time fields: the texts of both languages, the surfaces the
// fields open and the cells of their grids.

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include <QAbstractButton>

#include "core/base/clock.h"
#include "core/base/date_time.h"
#include "ui/common/modal_surface.h"
#include "support/language_pref.h"
#include "support/widget_fixture.h"

namespace his {
// Readable values in failure messages.
inline void PrintTo(const DateTime& value, std::ostream* out) { *out << value.toPlainString(); }
} // namespace his

namespace his::test {

inline QHash<QString, QString> dateTexts(const QString& language) {
    const bool mn = language == u"mn";
    QHash<QString, QString> table;
    const char* const weekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    const char* const weekdaysMn[] = {"Даваа", "Мягмар", "Лхагва", "Пүрэв", "Баасан", "Бямба", "Ням"};
    for (int i = 0; i < 7; ++i) table.insert(weekdays[i], mn ? QString::fromUtf8(weekdaysMn[i]) : weekdays[i]);
    const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};
    for (int i = 0; i < 12; ++i)
        table.insert(names[i], mn ? QString::number(i + 1) + QString::fromUtf8("-р сар") : names[i]);
    table.insert("Select_option", mn ? QString::fromUtf8("Сонгоно уу") : "Select an option");
    table.insert("Cancel", mn ? QString::fromUtf8("Болих") : "Cancel");
    table.insert("OK", "OK");
    return table;
}

class DateFieldFixture : public WidgetFixture {
protected:
    // The interface language of the preferences and its texts.
    void useLanguage(const std::string& language) {
        language_.reset();
        language_ = std::make_unique<ScopedLanguage>(
            language, QHash<QString, QHash<QString, QString>>{{QString::fromStdString(language),
                                                               dateTexts(QString::fromStdString(language))}});
    }
    void SetUp() override {
        WidgetFixture::SetUp();
        useLanguage("en");
    }
    void TearDown() override {
        WidgetFixture::TearDown();
        language_.reset();
    }

    // The open surface of that name, after the events of the last step.
    ModalSurface* surface(const char* name) {
        settle();
        return topLevel<ModalSurface>(QString::fromLatin1(name));
    }
    static void clickChild(QWidget* parent, const char* name) {
        QWidget* w = parent ? parent->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
        ASSERT_NE(w, nullptr) << name;
        QTest::mouseClick(w, Qt::LeftButton);
        settle();
    }
    // The grid cell of that name whose "value" property is value.
    static QAbstractButton* cell(QWidget* parent, const char* name, int value) {
        for (auto* b : parent->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (b->property("value").toInt() == value) return b;
        return nullptr;
    }
    static std::vector<int> chosenCells(QWidget* parent, const char* name) {
        std::vector<int> values;
        for (auto* b : parent->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (b->property("chosen").toBool()) values.push_back(b->property("value").toInt());
        return values;
    }
    // A press on the barrier outside the panel.
    static void pressOutside(ModalSurface* s) {
        QTest::mouseClick(s, Qt::LeftButton, {}, QPoint(3, 3));
        settle();
    }
    // Values reported through a field's onChange.
    struct Reports {
        std::vector<std::optional<DateTime>> values;
        auto callback() {
            return [this](std::optional<DateTime> v) { values.push_back(std::move(v)); };
        }
    };

    std::unique_ptr<ScopedLanguage> language_;
};

} // namespace his::test
