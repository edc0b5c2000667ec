#pragma once

// The hand-built diagnosis form: on an insured visit the insurance block first, then a block per
// configured diagnosis kind with a line per row (the kind's label, the search field, the search
// dialog's button, add and remove), inside the hand-built template frame.

#include <cstddef>
#include <string>
#include <vector>

#include <QWidget>

#include "core/base/json.h"
#include "core/store/app_enums.h"

class QLabel;
class QVBoxLayout;

namespace his {

class AppIconButton;
class DiagnosisFormState;
class EmrEmdInput;
class OeAutoComplete;
class OeTemplate;
struct DiagnosisRow;

class OeDiagnosis : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;
    static constexpr int kLabelWidth = 100;

    struct Args {
        Json initialValues = Json::object();
        DialogType dialogType = DialogType::create;
    };

    // One drawn row.
    struct Line {
        std::string kind;
        std::size_t position = 0;
        std::string path;
        QWidget* box = nullptr;
        QLabel* label = nullptr;
        OeAutoComplete* field = nullptr;
        AppIconButton* search = nullptr;
        AppIconButton* add = nullptr;     // none on the insurance row
        AppIconButton* remove = nullptr;  // none on a kind's first row and the insurance row
    };

    explicit OeDiagnosis(Args args, QWidget* parent = nullptr);
    ~OeDiagnosis() override;

    DiagnosisFormState& state() const { return *state_; }
    OeTemplate* frame() const { return frame_; }
    // None on a visit that is not insured.
    EmrEmdInput* emdInput() const { return emdInput_; }
    const std::vector<Line>& lines() const { return lines_; }

    // Opens the search dialog for the row.
    void onShowModal(const std::string& kind, std::size_t position);

private:
    void render();
    void rebuildLines();
    void addLine(const DiagnosisRow& row, std::size_t position, bool first);

    Args args_;
    DiagnosisFormState* state_;
    OeTemplate* frame_ = nullptr;
    EmrEmdInput* emdInput_ = nullptr;
    QWidget* linesBox_ = nullptr;
    QVBoxLayout* linesColumn_ = nullptr;
    std::vector<Line> lines_;
};

} // namespace his
