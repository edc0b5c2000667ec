#pragma once

// The state of the order-collection creation dialog: the wards of the logged practitioner, the
// period, the preview of the ward's prescribed drugs with the drug and patient names, the two
// warehouses and the creation. The latest preview wins: a reply overtaken by a newer preview
// changes nothing, and the dialog stays busy until the newest one answers. The creation sends
// the ward, the dates and the patients of the preview shown.

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QCoroTask>
#include <QObject>
#include <QString>

#include "core/base/date_time.h"
#include "core/base/json.h"
#include "core/base/value_label_items.h"
#include "core/directory/location.h"
#include "core/lab/lab_bodies.h"
#include "core/net/load_slot.h"
#include "core/pharmacy/pharmacy_records.h"

namespace his {

class OrderCollectionDraft : public QObject {
    Q_OBJECT
public:
    // The period the opener hands in; a date it leaves out is the moment of opening.
    OrderCollectionDraft(std::optional<DateTime> start, std::optional<DateTime> end, QObject* parent = nullptr);

    const DateTime& startDate() const { return start_; }
    const DateTime& endDate() const { return end_; }
    // From the opening until the first preview answers, and while the newest preview is asked.
    bool busy() const { return busy_; }
    const std::vector<DropdownItem>& wardOptions() const { return wardOptions_; }
    const std::optional<std::string>& ward() const { return ward_; }
    const std::optional<Location>& sourceLocation() const { return source_; }
    const std::optional<Location>& targetLocation() const { return target_; }
    bool hasPreview() const { return preview_.has_value(); }
    // The preview's prescription lines, one grid row and one patient column each.
    const std::vector<PrescriptionDetails>& lines() const;
    // A creation is under way.
    bool ordering() const { return ordering_; }
    // Not busy, a preview with lines, no creation under way.
    bool canOrder() const;

    // The grid's texts: the line's drug and patient names ("" until known), the quantity of the
    // column's line in a row of the same drug ("" in other rows), the row drug's summed quantity
    // ("" when the preview has none), and every sum added up (0 without a preview).
    QString drugName(std::size_t row) const;
    QString patientName(std::size_t column) const;
    QString quantityText(std::size_t row, std::size_t column) const;
    QString rowTotalText(std::size_t row) const;
    QString totalText() const;

    // Finds the practitioner's wards, takes the first and asks its preview. Without a
    // practitioner, a ward or a reply the dialog stays busy.
    QCoro::Task<void> getPractitionerWard();
    // Asks the preview of the ward and the period ("Ward_not_found" without a ward).
    QCoro::Task<void> searchOrderCollect();
    // A cleared choice is refused ("Cannot_be_empty"); else the ward's preview is asked.
    QCoro::Task<void> chooseWard(std::optional<std::string> ward);
    // A start after the end (an end before the start) is refused with its toast; else the date,
    // or now when the picker closed without one, is taken and the preview asked.
    QCoro::Task<void> onStartDateChanged(std::optional<DateTime> date);
    QCoro::Task<void> onEndDateChanged(std::optional<DateTime> date);
    // Shows a preview read for the current ward and period, as a reply to searchOrderCollect does
    // (without asking its names).
    void showPreview(PharmacyOrderCollectionResponse preview);
    void chooseSource(std::optional<Location> location);
    void chooseTarget(std::optional<Location> location);
    // Creates the collection from the preview shown: true when the server made it. Without a
    // source warehouse an info popup and nothing sent; while one is under way, or without a
    // preview line, nothing is sent.
    QCoro::Task<bool> save();
    // The collection the server answered the last creation with; nothing before one, or when
    // its reply did not read.
    const std::optional<PharmacyOrderCollection>& created() const { return created_; }

    // The bodies of the preview asked next and of the creation.
    CreateBodyOrderCollect previewBody() const;
    CreateBodyOrderCollect createBody() const;

signals:
    void changed();

private:
    // What a preview was asked for.
    struct Query {
        std::optional<std::string> ward;
        DateTime start, end;
    };
    Query currentQuery() const;
    void showPreview(PharmacyOrderCollectionResponse preview, Query query);
    static CreateBodyOrderCollect bodyOf(const Query& query);
    QCoro::Task<void> getServices();
    QCoro::Task<void> getPatients();

    DateTime start_, end_;
    bool busy_ = true;
    bool ordering_ = false;
    std::optional<PharmacyOrderCollectionResponse> preview_;
    Query shown_;  // the query of the preview shown
    std::optional<std::string> ward_;
    std::vector<DropdownItem> wardOptions_;
    std::optional<Location> source_, target_;
    std::optional<PharmacyOrderCollection> created_;
    std::unordered_map<std::string, Json> services_, patients_;
    LoadSlot wardSlot_{this};
    LoadSlot previewSlot_{this};
    LoadSlot servicesSlot_{this};
    LoadSlot patientsSlot_{this};
    LoadSlot createSlot_{this};
};

} // namespace his
