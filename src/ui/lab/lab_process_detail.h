#pragma once

// The reception's detail panel: the header of the chosen specimen (its lines of labels and
// values, centred) and its analysis lines, read again for each new specimen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoroTask>
#include <QWidget>

#include "core/lab/specimen.h"
#include "core/lab/sample_reception.h"

class QHBoxLayout;
class QLabel;

namespace his {

// A text of a laboratory header item: the label in its regular weight and colour, the value bold
// in its own colour, both 12 px.
QLabel* labHeaderText(const QString& text, bool isValue, QWidget* parent);

class AppTable;
struct AppTableMeta;

// One centred line of label and value pairs of a header card (the result entry's header shows
// the same lines).
class LabHeaderItemRow : public QWidget {
    Q_OBJECT
public:
    explicit LabHeaderItemRow(const SpecimenHeaderLine& items, QWidget* parent = nullptr);
};

class LabProcessDetail : public QWidget {
    Q_OBJECT
public:
    explicit LabProcessDetail(const Specimen& specimen, QWidget* parent = nullptr);
    const std::vector<SpecimenHeaderLine>& lines() const { return lines_; }

private:
    std::vector<SpecimenHeaderLine> lines_;
};

class LabProcessDetailTable : public QWidget {
    Q_OBJECT
public:
    LabProcessDetailTable(std::string specimenId, std::function<void()> onClose, QWidget* parent = nullptr);

    // Another specimen reads its lines; the same one changes nothing.
    void setSpecimenId(std::string specimenId);
    const std::string& specimenId() const { return specimenId_; }
    const std::vector<SpecimenDetail>& details() const { return details_; }
    bool isLoading() const { return loading_; }
    AppTable* table() const { return table_; }

private:
    QCoro::Task<void> getDetails();
    void showRows();

    std::string specimenId_;
    std::function<void()> onClose_;
    std::vector<SpecimenDetail> details_;
    bool loading_ = false;
    std::shared_ptr<AppTableMeta> meta_;
    AppTable* table_ = nullptr;
    unsigned generation_ = 0;
};

} // namespace his
