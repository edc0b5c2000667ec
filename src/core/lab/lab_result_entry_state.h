#pragma once

// The state of one specimen's result table: its analysis lines, the result typed or stored for
// each line id, the reference texts of the "TEXT" analyses, the ticked analysed lines, and the
// sending of the results and the receipt of the specimen.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/lab/lab_bodies.h"
#include "core/lab/specimen.h"
#include "core/net/load_slot.h"

namespace his {

class LabResultEntryState : public QObject {
    Q_OBJECT
public:
    // The status name of an analysed line.
    static constexpr const char* kAnalysed = "хийсэн";

    explicit LabResultEntryState(Specimen specimen, QObject* parent = nullptr);

    const Specimen& specimen() const { return specimen_; }
    // True at creation, while the lines are fetched and while the results are sent.
    bool isLoading() const { return loading_; }
    const std::vector<SpecimenDetail>& lines() const { return lines_; }
    // The line ids of the last fetch in the order they were first seen ("" for a line without
    // one): the order of the results sent and of the focus moves.
    const std::vector<std::string>& lineIds() const { return ids_; }
    std::optional<std::string> resultOf(const std::string& lineId) const;
    // The typed text becomes the result of the line and of its id's entry.
    void setResult(std::size_t line, const QString& text);
    // The line's shown reference: the range of a "DETAIL" line, else its analysis's reference
    // text, else its own.
    QString referenceOf(const SpecimenDetail& line) const;

    static bool isAnalysed(const SpecimenDetail& line);
    bool isSelected(const std::string& lineId) const { return selection_.count(lineId) > 0; }
    // There are lines and as many ids are ticked as there are lines.
    bool isAllTicked() const;
    void toggle(const std::string& lineId);
    // Ticks every analysed line, or none.
    void toggleAll(bool ticked);
    // The id after (down) or before (up) the given one in lineIds; none past either end or for an
    // id not listed.
    std::optional<std::string> neighbourOf(const std::string& lineId, bool down) const;

    CreateBodyInputResult inputResultBody() const;
    CreateBodyCollect receiveBody() const;

    // Fetches the lines, then the reference texts of their "TEXT" analyses; nothing without a
    // specimen id.
    QCoro::Task<void> getDetails();
    // Sends every line's result; "Successful" and a new fetch, or the server's message. Ignored
    // while loading.
    QCoro::Task<void> inputResult();
    // Marks the specimen received; a toast and a new fetch, or the server's message.
    QCoro::Task<void> receiveSpecimen();

signals:
    void changed();
    // A fetch replaced the lines.
    void linesChanged();

private:
    void setLoading(bool loading);
    void takeLines(std::vector<SpecimenDetail> lines);

    Specimen specimen_;
    bool loading_ = true;
    std::vector<SpecimenDetail> lines_;
    std::vector<std::string> ids_;
    std::map<std::string, std::optional<std::string>> results_;
    std::map<std::string, QString> analysisTexts_;
    std::set<std::string> selection_;
    LoadSlot details_{this};
    LoadSlot send_{this};
    LoadSlot receive_{this};
};

} // namespace his
