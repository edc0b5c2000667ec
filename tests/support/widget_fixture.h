#pragma once

// A shown main window over the English test texts, for widget tests.

#include <memory>

#include <gtest/gtest.h>

#include "support/settle.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

#include "core/store/status_tables.h"
#include "core/store/translator.h"

namespace his::test {

// The shown top-level window of that object name and type (a popup, a dialog); none when not shown.
template <typename T> T* shownTopLevel(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            if (auto* t = qobject_cast<T*>(w)) return t;
    return nullptr;
}

class WidgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Translator::instance().clear();
        Translator::instance().install("en", {{"isRequired", "is required"},
                                              {"Please_wait", "Please wait"},
                                              {"No_results_found", "No results found"},
                                              {"Okay", "Okay"}, {"Yes", "Yes"}, {"No", "No"},
                                              {"Confirmation", "Confirmation"}, {"Error", "Error"}});
        Translator::instance().setLanguage("en");
        window_ = std::make_unique<QMainWindow>();
        window_->setObjectName(QStringLiteral("testWindow"));
        window_->resize(1600, 900);
        window_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        window_.reset();
        settle();
    }
    template <typename T> static T* topLevel(const QString& name) { return shownTopLevel<T>(name); }
    QWidget* window() { return window_.get(); }
    // The shipped translation tables in place of the test texts, in `language`; for pictures,
    // which show what a user sees. The constant tables are built again in that language.
    static void useShippedTexts(const char* language = "en") {
        ASSERT_TRUE(UtilsLocalization::initLanguages());
        Translator::instance().setLanguage(QString::fromLatin1(language));
        resetStatusTables();
    }

    std::unique_ptr<QMainWindow> window_;
};

} // namespace his::test
