#pragma once

// The reception desk's visit list ("/reception"): the period chooser with the quick appointment
// and visit creation buttons over the grid of the period's visits, their claim lines and sale
// orders filled in as they arrive. A double tap opens the visit's detail.

#include <memory>

#include <QWidget>

#include "core/lookup/reception_provider.h"

namespace his {

class AppSimpleCalendar;
class AppTable;
struct AppTableMeta;

class ReceptionScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionScreen(QWidget* parent = nullptr);
    ~ReceptionScreen() override;

    ReceptionProvider& holder() { return holder_; }
    AppTable* table() const { return table_; }
    AppSimpleCalendar* calendar() const { return calendar_; }
    QWidget* quickButton() const { return quick_; }
    QWidget* createButton() const { return create_; }

private:
    QWidget* buildTopCard(QWidget* parent);
    QWidget* buildGridCard(QWidget* parent);
    std::shared_ptr<AppTableMeta> tableMeta();
    void render();

    ReceptionProvider holder_;
    std::shared_ptr<AppTableMeta> meta_;
    AppSimpleCalendar* calendar_ = nullptr;
    QWidget* quick_ = nullptr;
    QWidget* create_ = nullptr;
    QWidget* gridCard_ = nullptr;
    AppTable* table_ = nullptr;
};

} // namespace his
