#pragma once

// The antibiotic susceptibility entry of one microbiology specimen: its susceptibility lines, the
// panel choices (the bacteria classes) and the chosen panel, and the interpretation and amount
// typed per line. Entries are kept per line id (by antibiotic name for a line without one): the
// same antibiotic recurs once per isolate. Loading counts the requests under way.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/base/value_label_items.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_records.h"
#include "core/net/response_helper.h"

namespace his {

class LabBacteriaEntryState : public QObject {
    Q_OBJECT
public:
    explicit LabBacteriaEntryState(std::string specimenId, QObject* parent = nullptr);

    const std::string& specimenId() const { return specimenId_; }
    // Nothing until the first line fetch succeeds.
    const std::optional<std::vector<LabBacteria>>& lines() const { return lines_; }
    // Label: the class name; value: the class id.
    const std::vector<DropdownItem>& panels() const { return panels_; }
    const std::optional<QString>& chosenPanel() const { return chosenPanel_; }
    void choosePanel(std::optional<QString> classId) { chosenPanel_ = std::move(classId); }
    bool isLoading() const { return loading_ > 0; }
    // Raised when the grid is to be built anew over the same lines.
    int reloadCount() const { return reloadCount_; }

    QString interpretation(const LabBacteria& line) const;
    QString amount(const LabBacteria& line) const;
    void setInterpretation(const LabBacteria& line, const QString& text);
    void setAmount(const LabBacteria& line, const QString& text);

    // The lines and the panel choices, side by side.
    void start();
    QCoro::Task<void> getBacteriaList();
    QCoro::Task<void> getDetails();
    // Sets the chosen panel; without one nothing is sent and "Please_choose_panel" is shown.
    QCoro::Task<void> setAstBacteria();
    // Removes the panel through the first line; without lines nothing is sent.
    QCoro::Task<void> emptyBacteria();
    QCoro::Task<void> inputResult();

    LabBacteriaBody panelBody(const QString& classId) const;
    LabBacteriaBody emptyBody() const;
    CreateBodyInputBacResult resultBody() const;

signals:
    void changed();

private:
    static std::string entryKey(const LabBacteria& line);
    void setLoading(bool on);
    // The success popup, or the server's refusal (else "Failed").
    QCoro::Task<bool> report(const ResponseMeta& reply);

    std::string specimenId_;
    std::optional<std::vector<LabBacteria>> lines_;
    std::vector<DropdownItem> panels_;
    std::optional<QString> chosenPanel_;
    std::map<std::string, QString> interpretations_;
    std::map<std::string, QString> amounts_;
    int loading_ = 0;
    int reloadCount_ = 0;
};

} // namespace his
