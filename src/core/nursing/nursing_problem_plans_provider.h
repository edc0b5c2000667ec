#pragma once

// The nursing problem plans: one tab per nursing problem, the entries of the chosen problem with
// their plans and evaluations, the names of the plans' wards, the deletes of a plan or an
// evaluation and the create-plan dialog. A search overtaken by a newer one changes nothing.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/base_filter.h"
#include "core/base/json.h"
#include "core/net/load_slot.h"
#include "core/nursing/nursing_records.h"

namespace his {

// The text of a vocabulary row in the interface's language: each row pairs an English and a
// Mongolian text (two rows keep them the other way round), so in Mongolian the one in Cyrillic
// letters, otherwise the other; the row's value when both are of one script.
QString nursingProblemText(const std::string& key, const QString& value);
// The text shown for a problem entry: its vocabulary row's text, else the "problemNumber" itself,
// else "".
QString nursingProblemLabel(const std::optional<std::string>& problemNumber);

// The search of one problem's entries: "problemNumber" EQ the key, one page of 100.
BaseFilter nursingProblemFilter(const std::string& problemNumber);

class NursingProblemPlansProvider : public QObject {
    Q_OBJECT
public:
    // Searches the first problem at once.
    explicit NursingProblemPlansProvider(QObject* parent = nullptr);

    // One tab per row of nursingProblemMaps(), in its order.
    static int tabCount();
    // The vocabulary's key at a tab; "" outside the table.
    static std::string problemKeyAt(int index);

    int selectedIndex() const { return selectedIndex_; }
    bool loading() const { return loading_; }
    const std::vector<NursingPlan>& entries() const { return entries_; }
    // The ward's name from the entity map; "" when the ward is not in it.
    QString wardName(const std::string& locationId) const;
    // Distinct ward ids of every plan of the entries, in the order met.
    std::vector<std::string> locationIds() const;

    // Chooses a tab and searches its problem; an index outside the tabs is ignored.
    void selectTab(int index);

    QCoro::Task<void> searchPlan();
    QCoro::Task<void> getLocations();
    // Ask first; after a yes DELETE the plan (or evaluation), then a toast and a new search. A
    // failure shows the server's message and keeps the entries.
    QCoro::Task<void> deletePlan(Plan plan);
    QCoro::Task<void> deleteEvaluation(NursingPlan evaluation);
    // Opens the create-plan dialog and searches again once it closes, whatever it answered.
    QCoro::Task<void> showNursingPlanDialog();

signals:
    void changed();

private:
    enum class Deleted { plan, evaluation };
    QCoro::Task<void> deleteRecord(Deleted kind, std::optional<std::string> id);

    int selectedIndex_ = 0;
    bool loading_ = false;
    std::vector<NursingPlan> entries_;
    std::unordered_map<std::string, Json> wards_;  // id → location record
    LoadSlot search_{this};
    LoadSlot locations_{this};
};

} // namespace his
