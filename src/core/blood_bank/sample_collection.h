#pragma once

// The sample collection list's state. Nothing is kept or sent yet: the list holds one empty
// sample so that the grid shows its layout.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "core/app/table/table_meta.h"
#include "core/base/record.h"

namespace his {

struct BloodSample {
    HIS_RECORD_ROOT(BloodSample)
    std::optional<std::string> name;
};

class SampleCollectionProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTableKey = "blood_sample_list";

    explicit SampleCollectionProvider(QObject* parent = nullptr);

    // One sample without a name, made here and never changed.
    const std::vector<BloodSample>& samples() const { return samples_; }
    // The eight columns over the samples, ten rows a page; the last column shows `actions`.
    std::shared_ptr<AppTableMeta> gridMeta(std::vector<AppTableCellActionMeta> actions) const;

private:
    std::vector<BloodSample> samples_;
};

} // namespace his
