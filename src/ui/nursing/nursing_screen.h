#pragma once

// The nurse's workspace of one stay ("/nursing-main?visitId=<id>&type=opd|ipd"): the header's
// slot, for an inpatient the five admission chips, the stay's record explorer in the nursing
// role, the stay's order tables and, except for outpatients, the care-plan tasks of the chosen
// days. The record parts appear together once the stay names its visit; a stay without one shows
// a notice in their place.

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "core/app/route_args.h"
#include "core/emr/record_contexts.h"
#include "core/nursing/nursing_provider.h"

class QLabel;
class QVBoxLayout;

namespace his {

class ActivitiesTable;
class AppCard;
class NursingHeader;
class NursingHeaderInfoCard;
class PatientOrderTable;
class PharmacyOrderTable;
class RecordExplorer;
template <class T> class ContextScope;

// The record kind of the route's type: its name, outpatient for any other text ("opd" included).
EMRType nursingRouteType(const QString& type);
// The record explorer of the context in the nursing role, placed in the slot's layout; the scope
// hands the same context down to it.
RecordExplorer* placeNursingRecord(ContextScope<RecordContext>& scope, QWidget* slot, const RecordContext& context,
                                   std::optional<std::string> admissionId);

class NursingScreen : public QWidget {
    Q_OBJECT
public:
    explicit NursingScreen(const NursingRouteArgs& args, QWidget* parent = nullptr);

    NursingProvider& provider() { return provider_; }
    QWidget* headerSlot() const { return headerSlot_; }
    NursingHeader* header() const { return header_; }
    AppCard* admissionChips() const { return chipsCard_; }
    const std::vector<NursingHeaderInfoCard*>& chips() const { return chips_; }
    RecordExplorer* recordExplorer() const { return explorer_; }
    QWidget* orderTableSlot() const { return orderTableSlot_; }
    // The stay's orders, shown with the record.
    PatientOrderTable* patientOrders() const { return patientOrders_; }
    PharmacyOrderTable* pharmacyOrders() const { return pharmacyOrders_; }
    QLabel* visitNotice() const { return notice_; }
    ActivitiesTable* activities() const { return activities_; }
    // The task rows shown now.
    int activityCount() const;

private:
    void buildChips(QVBoxLayout* column, QWidget* content);
    void render();
    void renderChips();
    void renderRecord();

    NursingProvider provider_;
    bool hideProfile_ = false;
    ContextScope<RecordContext>* recordScope_ = nullptr;
    QWidget* headerSlot_ = nullptr;
    NursingHeader* header_ = nullptr;
    AppCard* chipsCard_ = nullptr;
    std::vector<NursingHeaderInfoCard*> chips_;
    QWidget* recordSlot_ = nullptr;
    RecordExplorer* explorer_ = nullptr;
    QWidget* orderTableSlot_ = nullptr;
    PatientOrderTable* patientOrders_ = nullptr;
    PharmacyOrderTable* pharmacyOrders_ = nullptr;
    QLabel* notice_ = nullptr;
    ActivitiesTable* activities_ = nullptr;
};

} // namespace his
