#pragma once

// The blood bank's widget tests on the loopback stub: a signed-in session, English texts and the
// status tables, the buttons' press pause off, a list screen shown in a 1280x800 window, and the
// helpers that find its dialogs, their text fields and the warning pop-up. Every modal surface a
// test left open is taken down before the window goes.

#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/app/app_providers.h"
#include "core/base/json.h"
#include "core/store/asset_root.h"
#include "core/store/shared_pref.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "support/recording_notifier.h"
#include "support/routed_screen_fixture.h"
#include "support/settle.h"
#include "support/wait_for.h"
#include "support/widget_fixture.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/modal_surface.h"
#include "ui/common/pop_ups.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his::test {

class BloodBankScreenFixture : public RoutedScreenFixture {
protected:
    RecordingNotifier notes;

    void SetUp() override {
        RoutedScreenFixture::SetUp();
        makeProviders();
    }
    // The app's state holders afresh, for a test that changed the session after SetUp.
    void makeProviders() {
        providers_ = std::make_unique<AppProviders>();
        providers_->makeCurrent();
    }
    // A new screen in the window; with `rows`, waits until its table has loaded that many.
    template <class S> S* showScreen(int rows = 1) {
        window_ = std::make_unique<QMainWindow>();
        window_->resize(1280, 800);
        auto* screen = new S(window_.get());
        window_->setCentralWidget(screen);
        window_->show();
        settle();
        EXPECT_TRUE(waitFor([&] { return !screen->table()->holder().isLoading() && screen->table()->model().rowCount() == rows; },
                            5000));
        settle();
        return screen;
    }
    template <class D> static D* waitForDialog(const char* name) {
        D* dialog = nullptr;
        EXPECT_TRUE(waitFor([&] {
            dialog = shownTopLevel<D>(QString::fromLatin1(name));
            return dialog != nullptr;
        }, 3000));
        return dialog;
    }
    // The line of the text field at a row and position of a form; null when there is none.
    static QLineEdit* lineAt(AppFormGenerator* form, int row, int position) {
        QWidget* renderer = form->row(row)->renderer(position);
        auto* field = renderer ? renderer->findChild<AppFormField*>() : nullptr;
        return field ? field->editor()->lineEdit() : nullptr;
    }
    // The bodies of the requests to `path`, in the order they came.
    std::vector<Json> sent(const char* method, const std::string& path) const {
        std::vector<Json> bodies;
        for (const auto& r : stub->requestsTo(method, path)) bodies.push_back(Json::parse(r.body));
        return bodies;
    }
    // The small pop-up shown (the form-fill warning, a confirmation); null when none is.
    static CustomSmallPopUp* shownPopup() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CustomSmallPopUp*>(w); popup && popup->isVisible()) return popup;
        return nullptr;
    }
    static bool warningShown() { return shownPopup() != nullptr; }
    static void closeWarning() {
        if (CustomSmallPopUp* popup = shownPopup()) popup->leave();
        settle();
    }
};

} // namespace his::test
