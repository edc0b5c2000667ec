#pragma once

// The state of the openEHR query builder: a template chosen from the template search, the data
// fields of its element tree that can be ticked, the query built from the ticks, its answer one
// page at a time, and the patients of the answer's rows found by their EHR ids.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/net/load_slot.h"
#include "core/patient/patient.h"
#include "core/templates/template_records.h"

namespace his {

// One column of the result table, built from a column of the answer.
struct OpenEhrQueryColumn {
    enum class Kind { patient, startTime, value };
    int number = 0;  // the cell's position in a row ("#n")
    std::string path;
    Kind kind = Kind::value;
    // The header: "Patient" as written, the "Date_created" key, or the ticked node's label.
    std::string label;
    bool labelIsKey = false;
};

class OpenEhrQueryBuilderProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kInitialFetch = 50;
    // More ticked paths than this lay the table out as the basic type.
    static constexpr std::size_t kFullTableMostPaths = 9;
    static constexpr std::string_view kStartTimePath = "a_a/context/start_time/value";
    static constexpr std::string_view kEhrIdPath = "e/ehr_id/value";

    explicit OpenEhrQueryBuilderProvider(QObject* parent = nullptr);

    const std::optional<Template>& templateRecord() const { return template_; }
    const std::optional<TemplateElement>& element() const { return element_; }
    // The nodes that can be ticked, by aqlPath, in tree order.
    const KeyedList<TemplateNode>& fillableNodes() const { return fillable_; }
    // The ticked aqlPaths in the order they were ticked.
    const std::vector<std::string>& selection() const { return selection_; }
    bool isSelected(std::string_view aqlPath) const;
    const std::optional<OpenEhrAqlResponse>& answer() const { return answer_; }
    const std::vector<OpenEhrQueryColumn>& columns() const { return columns_; }
    const std::map<std::string, Patient>& patients() const { return patients_; }
    std::int64_t resultSize() const { return resultSize_; }
    int fetch() const { return fetch_; }
    int page() const { return page_; }
    std::int64_t pages() const { return pages_; }
    // Raised after every run: the table is built afresh.
    int tableKey() const { return tableKey_; }
    bool running() const { return running_; }
    bool treeLoading() const { return treeLoading_; }
    bool lookingUp() const { return lookingUp_; }
    // The basic table type above kFullTableMostPaths ticked paths, the full one otherwise.
    bool basicTable() const { return selection_.size() > kFullTableMostPaths; }

    // A suggestion of the template search: its value is the template's JSON text. A text that
    // does not read as a template changes nothing. Empties the chips and the selection and
    // fetches the template's element tree (when it has an id); a failed fetch changes nothing
    // more and says nothing.
    QCoro::Task<void> chooseTemplate(QString templateJson);
    // Ticks the path, or unticks it when ticked.
    void toggle(const std::string& aqlPath);
    // The query of the current ticks; none without a tick, or when the template's node id is not
    // an AQL path.
    std::optional<std::string> queryText() const;
    // Runs the query of the ticks from the first page ("Apply"); nothing without a tick.
    QCoro::Task<void> apply();
    // Runs the last query again for another page (offset = page × fetch).
    QCoro::Task<void> changePage(int page);

    // The text of a cell of the result table: the patient's full name, the start time as
    // "yyyy-MM-dd HH:mm:ss" (as given when it does not read as a time) or the value; "" for a
    // missing cell.
    std::string cellText(const OpenEhrAqlResponseRowItem& row, const OpenEhrQueryColumn& column) const;

    // Letters, digits, blanks and "_-./[]',:" only.
    static bool isAqlPath(std::string_view text);

signals:
    void changed();

private:
    void collectFillable(const TemplateNodes& nodes);
    QCoro::Task<void> run(std::string query, int page);
    QCoro::Task<void> lookUpPatients();
    void buildColumns();
    std::string labelOf(const std::string& path) const;

    std::optional<Template> template_;
    std::optional<TemplateElement> element_;
    KeyedList<TemplateNode> fillable_;
    std::vector<std::string> selection_;
    std::optional<OpenEhrAqlResponse> answer_;
    std::vector<OpenEhrQueryColumn> columns_;
    std::map<std::string, Patient> patients_;
    std::optional<std::string> lastQuery_;
    std::set<std::string> refusedPaths_;  // logged once each
    std::int64_t resultSize_ = 0;
    int fetch_ = kInitialFetch;
    int page_ = 0;
    std::int64_t pages_ = 0;
    int tableKey_ = 0;
    bool running_ = false;
    bool treeLoading_ = false;
    bool lookingUp_ = false;
    LoadSlot tree_{this};
    LoadSlot query_{this};
    LoadSlot lookup_{this};
};

} // namespace his
