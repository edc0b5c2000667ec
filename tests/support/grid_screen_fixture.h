#pragma once
// A list screen with its grid shown on the loopback stub, for the list screens' widget tests: the
// grid's rows and cells once it has loaded, and the searches that crossed the wire.
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <QVariant>

#include <gtest/gtest.h>

#include "core/base/json_parse.h"
#include "support/server_fixture.h"
#include "support/settle.h"
#include "support/table_cells.h"
#include "support/wait_for.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/app_table_model.h"

namespace his::test {

template <class Screen>
class GridScreenFixture : public ServerFixture {
protected:
    void TearDown() override {
        screen.reset();
        settle();
        ASSERT_TRUE(waitForReplies());
        ServerFixture::TearDown();
    }
    // Shows a new screen at `size`.
    void showScreen(QSize size = QSize(1280, 800)) {
        screen = std::make_unique<Screen>();
        screen->resize(size);
        screen->show();
    }
    // Waits until the grid has loaded `count` rows and every reply has come.
    void waitForRows(int count) {
        ASSERT_TRUE(waitFor([&] { return table() && !table()->holder().isLoading() && rows() == count; }, 5000));
        ASSERT_TRUE(waitForReplies());
        settle();
    }
    AppTable* table() const { return screen->table(); }
    int rows() const { return table()->model().rowCount(); }
    QVariant cell(int row, const std::string& key, int role = Qt::DisplayRole) const {
        return cellOf(table()->model(), row, key, role);
    }
    // The bodies of the POSTs to `path`, in the order they came.
    std::vector<Json> bodiesPostedTo(const std::string& path) const {
        std::vector<Json> out;
        for (const auto& r : stub->requestsTo("POST", path)) out.push_back(parseJsonOrThrow(r.body));
        return out;
    }

    std::unique_ptr<Screen> screen;
};

} // namespace his::test
