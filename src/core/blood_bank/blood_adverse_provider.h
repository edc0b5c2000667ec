#pragma once

// The transfusion adverse reaction list's state: the grid of reactions paged by the server, and
// a reaction's create, update and deletion with a reason. Failures show the server's message in
// an error toast and change nothing; a change that succeeded asks the grid to load again.

#include <memory>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/blood_bank/blood_adverse.h"
#include "core/net/load_slot.h"

namespace his {

struct AppTableMeta;

class BloodAdverseReactionProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_adverse_list";

    explicit BloodAdverseReactionProvider(QObject* parent = nullptr) : QObject(parent) {}

    // The eight columns over the reaction search, ten rows a page from the server; no row
    // actions (the screen adds them).
    std::shared_ptr<AppTableMeta> gridMeta();
    void getAdverseList() { emit reloadRequested(); }

    // True once stored (or deleted), after which the grid loads again.
    QCoro::Task<bool> createBloodAdverse(BloodAdverse record);
    QCoro::Task<bool> updateBloodAdverse(QString id, BloodAdverse record);
    QCoro::Task<bool> deleteAdverse(QString id, QString reason);

signals:
    void reloadRequested();

private:
    LoadSlot create_{this};
    LoadSlot update_{this};
    LoadSlot delete_{this};
};

} // namespace his
