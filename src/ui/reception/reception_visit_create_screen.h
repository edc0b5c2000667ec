#pragma once

// The reception's visit creation screen ("/visit-create"): the handed-over patient's card above
// the service card; a completed booking opens the visit's invoice in the billing tab (or, without
// direct payment, a success toast), and a refresh of the tab gives a new, empty card.

#include <optional>
#include <string>

#include <QWidget>

#include "core/lookup/reception_visit_create_provider.h"

class QScrollArea;
class QVBoxLayout;

namespace his {

class AppFullScreenLoader;
class AppProvider;
class SelectServiceCard;
class SimpleProfileCard;

class ReceptionVisitCreteScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReceptionVisitCreteScreen(AppProvider& app, QWidget* parent = nullptr);

    ReceptionVisitCreateProvider& holder() { return holder_; }
    SelectServiceCard* serviceCard() const { return card_; }
    SimpleProfileCard* profileCard() const { return profile_; }
    QWidget* overlay() const;

private:
    void render();
    void buildCard();

    ReceptionVisitCreateProvider holder_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    SimpleProfileCard* profile_;
    SelectServiceCard* card_ = nullptr;
    int cardFor_ = -1;
    std::optional<std::optional<std::string>> shownPatient_;
    AppFullScreenLoader* overlay_;
};

} // namespace his
