#pragma once

// The body measurement dialog: the measured time, weight and height, the body-mass-index class
// and the configured circumferences, saved through the hand-built template frame as a
// composition of the vital-signs template.

#include "core/emr/body_measurement.h"
#include "ui/common/divav_eduv_alert_dialog.h"

namespace his {

class DialogRegistry;
class OeCodedText;
class OeDateTime;
class OeInputWithUnit;
class OeTemplate;

class OeBodyMeasurement : public DivavEduvAlertDialog {
    Q_OBJECT
public:
    static constexpr int kGap = 14;

    explicit OeBodyMeasurement(QWidget* parent);

    const Json& values() const { return values_.values(); }
    const BodyMeasurementPaths& paths() const { return paths_; }
    OeTemplate* frame() const { return frame_; }
    OeDateTime* measuredAt() const { return measuredAt_; }
    OeInputWithUnit* weight() const { return weight_; }
    OeInputWithUnit* height() const { return height_; }
    OeCodedText* bmi() const { return bmi_; }
    // None without a configured path.
    OeInputWithUnit* abdominal() const { return abdominal_; }
    OeInputWithUnit* chest() const { return chest_; }
    OeInputWithUnit* head() const { return head_; }

    void clear() { values_.clear(); }

private:
    OeInputWithUnit* quantity(const char* label, const std::string& path, const char* unit, QWidget* parent);

    BodyMeasurementPaths paths_;
    BodyMeasurementValues values_;
    OeTemplate* frame_;
    OeDateTime* measuredAt_ = nullptr;
    OeInputWithUnit* weight_ = nullptr;
    OeInputWithUnit* height_ = nullptr;
    OeCodedText* bmi_ = nullptr;
    OeInputWithUnit* abdominal_ = nullptr;
    OeInputWithUnit* chest_ = nullptr;
    OeInputWithUnit* head_ = nullptr;
};

// Opens the dialog by name with {"visitId"}: the visit its Save writes into (none: Save refuses).
void registerBodyMeasurementDialog(DialogRegistry& dialogs);

} // namespace his
