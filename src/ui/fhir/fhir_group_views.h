#pragma once

// The views of the FHIR tab's groups and cards: the table of a group shown as a table, the
// expandable list entry of a card group, and the card of one record laid out for its type.

#include <functional>
#include <optional>
#include <string>

#include <QFrame>
#include <QLabel>
#include <QWidget>

#include "core/emr/record_explorer_provider.h"
#include "core/fhir/fhir_resource_card.h"
#include "ui/common/table/status_card.h"

namespace his {

class AppTable;

using FhirHistoryItem = RecordExplorerHistoryItem<Json>;

// The records of a table group, ten to a page, with the columns of its resource type.
class FhirRecordsGroupListTable : public QWidget {
    Q_OBJECT
public:
    explicit FhirRecordsGroupListTable(const RecordExplorerHistory& group, QWidget* parent = nullptr);
    AppTable* table() const { return table_; }

private:
    AppTable* table_;
};

// A line of text that reports taps.
class FhirTapLine : public QLabel {
    Q_OBJECT
public:
    explicit FhirTapLine(const QString& text, QWidget* parent = nullptr);

signals:
    void tapped();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The entry of a card group: "Title (n)" with a minus or plus-in-box icon; expanded, one line per
// record, the selected one black and the others in the brand colour.
class FhirEncounterListTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 12;
    static constexpr int kIndent = 30;

    FhirEncounterListTile(const RecordExplorerHistory& group, std::function<void(const FhirHistoryItem&)> onSelect,
                          std::function<void(bool expanded)> onExpansionChanged,
                          const std::optional<FhirHistoryItem>& selectedItem, QWidget* parent = nullptr);

    FhirTapLine* header() const { return header_; }
    std::vector<FhirTapLine*> lines() const { return lines_; }
    bool expanded() const { return expanded_; }

private:
    FhirTapLine* header_ = nullptr;
    std::vector<FhirTapLine*> lines_;
    bool expanded_;
};

// A status badge of an allergy: its coding's display with the code's description as tooltip; a
// tap opens the coding's system when it is an http or https address.
class FhirStatusBadge : public StatusCard {
    Q_OBJECT
public:
    FhirStatusBadge(const FhirCardBadge& badge, QWidget* parent = nullptr);
    const std::optional<std::string>& link() const { return link_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<std::string> link_;
};

// The card of one record, built from its lines (fhirCardLines); empty for a type without layout.
class FhirResourceListTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int kNarrowWidth = 100;
    FhirResourceListTile(const Json& resource, std::string resourceType, QWidget* parent = nullptr);
    const std::string& resourceType() const { return resourceType_; }

private:
    std::string resourceType_;
};

} // namespace his
