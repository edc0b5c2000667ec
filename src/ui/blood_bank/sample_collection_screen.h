#pragma once

// The sample collection list ("/sample-collection"): the layout of the samples collected for
// blood orders, one empty row under a "Not_available" notice. The row's third button opens the
// collection form; nothing is loaded, kept or sent.

#include <memory>

#include <QWidget>

#include "core/blood_bank/sample_collection.h"

class QLabel;

namespace his {

class AppCard;
class AppTable;
struct AppTableMeta;

class SampleCollectionScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kPath = "/sample-collection";

    explicit SampleCollectionScreen(QWidget* parent = nullptr);
    ~SampleCollectionScreen() override;

    SampleCollectionProvider& provider() { return provider_; }
    AppTable* table() const { return table_; }
    QLabel* notice() const { return notice_; }

private:
    std::shared_ptr<AppTableMeta> tableMeta();

    SampleCollectionProvider provider_;
    std::shared_ptr<AppTableMeta> meta_;
    AppCard* card_ = nullptr;
    AppTable* table_ = nullptr;
    QLabel* notice_ = nullptr;
};

} // namespace his
